#include "charset/standard/codec.h"

namespace wrenfold {

const char* MalformedMessage(TMalformedKind kind) {
    switch (kind) {
    case TMalformedKind::NoCharacter: return "";
    case TMalformedKind::InvalidLead: return "byte that begins no sequence";
    case TMalformedKind::StrayContinuation: return "continuation byte without a lead byte";
    case TMalformedKind::BadContinuation: return "invalid continuation byte";
    case TMalformedKind::Overlong: return "overlong form";
    case TMalformedKind::Surrogate: return "encoded surrogate";
    case TMalformedKind::TooLarge: return "value above U+10FFFF";
    case TMalformedKind::Truncated: return "cut short by the end of the input";
    case TMalformedKind::UnpairedSurrogate: return "unpaired surrogate";
    case TMalformedKind::EightBitByte: return "8-bit byte";
    case TMalformedKind::EmptyRun: return "'+' followed by neither base64 nor '-'";
    case TMalformedKind::BitsLeftOver: return "base64 run ends with bits left over";
    case TMalformedKind::BadTrail: return "lead byte without a byte that can end its code";
    case TMalformedKind::Unmapped: return "multi-byte code with no character";
    case TMalformedKind::BadEscape: return "escape sequence that selects no character set";
    case TMalformedKind::EscapeAfterEscape: return "escape sequence right after another one";
    }
    return "";
}

}  // namespace wrenfold

namespace wrenfold::standard {

std::string CharRef(char32_t codePoint) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    for (char32_t rest = codePoint; rest != 0 || digits.size() < 4; rest >>= 4) {
        digits.insert(digits.begin(), kDigits[rest & 0x0F]);
    }
    return "&#x" + digits + ";";
}

void Refuse(TMalformedKind kind) { throw EMalformed(kind); }

char16_t TStandardReader::ReadChar() {
    const char32_t codePoint = ReadPoint();
    if (codePoint < 0x10000) return static_cast<char16_t>(codePoint);
    PendingLow_ = static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    return static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
}

bool TStandardReader::AtEnd() { return PendingLow_ == 0 && InputAtEnd(); }

char32_t TStandardReader::ReadPoint() {
    if (PendingLow_ != 0) {
        const char16_t low = PendingLow_;
        PendingLow_ = 0;
        return low;
    }
    return DecodePoint();
}

bool TStandardReader::NextByte(std::uint8_t& byte) { return ReadBytes(&byte, 1) == 1; }

void TStandardReader::Unread(std::int32_t count) {
    if (count > 0 && Stream() != nullptr) Stream()->Seek(-count, TSeekOrigin::Current);
}

void TStandardWriter::WriteChar(char16_t unit) {
    if (IsLowSurrogate(unit) && HeldHigh_ != 0) {
        const char32_t codePoint = JoinSurrogates(HeldHigh_, unit);
        HeldHigh_ = 0;
        WritePoint(codePoint);
        return;
    }
    if (HeldHigh_ != 0) {
        WriteLone(HeldHigh_);
        HeldHigh_ = 0;
    }
    if (IsHighSurrogate(unit)) {
        HeldHigh_ = unit;
    } else if (IsLowSurrogate(unit)) {
        WriteLone(unit);
    } else {
        WritePoint(unit);
    }
}

bool TStandardWriter::CanEncode(char16_t unit) const {
    if (IsLowSurrogate(unit)) return HeldHigh_ != 0 && CanEncodePoint(JoinSurrogates(HeldHigh_, unit));
    if (IsHighSurrogate(unit)) return CanEncodeHighHalf(unit);
    return CanEncodePoint(unit);
}

bool TStandardWriter::CanEncodeHighHalf(char16_t) const { return CanEncodePoint(0x10000); }

void TStandardWriter::Flush() {
    if (HeldHigh_ == 0) return;
    WriteLone(HeldHigh_);
    HeldHigh_ = 0;
}

void TStandardWriter::WritePoint(char32_t codePoint) {
    if (CanEncodePoint(codePoint)) {
        EncodePoint(codePoint);
    } else if (UseCharRefs()) {
        WriteReference(codePoint);
    }
}

void TStandardWriter::WriteReference(char32_t codePoint) {
    const std::string ref = CharRef(codePoint);
    WriteBytes(ref.data(), static_cast<std::int32_t>(ref.size()));
}

void TStandardWriter::WriteLone(char16_t half) {
    // No charset encodes a lone half; losing it without a trace would hide
    // a caller's fault.
    if (UseCharRefs()) {
        WritePoint(half);
    } else if (CanEncodePoint(0xFFFD)) {
        EncodePoint(0xFFFD);
    }
}

}  // namespace wrenfold::standard
