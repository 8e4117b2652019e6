#include "charset/standard/utf7.h"

namespace wrenfold::standard {

TStandardUtf7Reader::TStandardUtf7Reader() {
    BaseCreate();
    SetName("utf-7");
}

TStandardUtf7Reader::TRunStep TStandardUtf7Reader::NextRunUnit(char16_t& unit) {
    while (BitCount_ < 16) {
        std::uint8_t c = 0;
        const bool got = NextByte(c);
        const int value = got ? Base64Value(c) : -1;
        if (value < 0) {
            if (got && c != '-') Unread(1);
            InRun_ = false;
            if (!LeftOverIsClean()) Refuse(TMalformedKind::BitsLeftOver);
            return TRunStep::End;
        }
        Bits_ = Bits_ << 6 | static_cast<std::uint32_t>(value);
        BitCount_ += 6;
    }
    BitCount_ -= 16;
    unit = static_cast<char16_t>(Bits_ >> BitCount_);
    Bits_ &= (1u << BitCount_) - 1;
    return TRunStep::Unit;
}

bool TStandardUtf7Reader::InputAtEnd() {
    if (HasPending_) return false;
    // Bits that cannot end the run are refused by the next read.
    if (InRun_ && !LeftOverIsClean()) return false;
    if (InRun_) {
        std::uint8_t c = 0;
        if (!NextByte(c)) {
            InRun_ = false;
        } else if (c == '-') {
            InRun_ = false;
        } else {
            Unread(1);
        }
    }
    return TStandardReader::InputAtEnd();
}

char32_t TStandardUtf7Reader::DecodePoint() {
    char16_t unit = 0;
    for (;;) {
        if (HasPending_) {
            HasPending_ = false;
            unit = Pending_;
            break;
        }
        if (InRun_) {
            if (NextRunUnit(unit) == TRunStep::Unit) break;
            continue;
        }
        std::uint8_t b = 0;
        if (!NextByte(b)) Refuse(TMalformedKind::Truncated);
        if (b >= 0x80) Refuse(TMalformedKind::EightBitByte);
        if (b != '+') return b;
        std::uint8_t next = 0;
        if (!NextByte(next)) Refuse(TMalformedKind::EmptyRun);
        if (next == '-') return '+';
        Unread(1);
        if (Base64Value(next) < 0) Refuse(TMalformedKind::EmptyRun);
        InRun_ = true;
        Bits_ = 0;
        BitCount_ = 0;
    }
    if (IsLowSurrogate(unit)) Refuse(TMalformedKind::UnpairedSurrogate);
    if (!IsHighSurrogate(unit)) return unit;
    char16_t low = 0;
    if (InRun_ && NextRunUnit(low) == TRunStep::Unit) {
        if (IsLowSurrogate(low)) return JoinSurrogates(unit, low);
        // Read on its own next time.
        HasPending_ = true;
        Pending_ = low;
    }
    Refuse(TMalformedKind::UnpairedSurrogate);
}

TStandardUtf7Writer::TStandardUtf7Writer() { SetName("utf-7"); }

TStandardUtf7Writer::~TStandardUtf7Writer() { Flush(); }

void TStandardUtf7Writer::AddUnit(char16_t unit) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Bits_ = Bits_ << 16 | unit;
    BitCount_ += 16;
    while (BitCount_ >= 6) {
        BitCount_ -= 6;
        PutByte(kAlphabet[(Bits_ >> BitCount_) & 0x3F]);
    }
    Bits_ &= (1u << BitCount_) - 1;
}

void TStandardUtf7Writer::CloseRun(bool dash) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (!InRun_) return;
    if (BitCount_ > 0) PutByte(kAlphabet[(Bits_ << (6 - BitCount_)) & 0x3F]);
    if (dash) PutByte('-');
    Bits_ = 0;
    BitCount_ = 0;
    InRun_ = false;
    RunEnded_ = !dash;
}

void TStandardUtf7Writer::EncodePoint(char32_t codePoint) {
    std::uint8_t bytes[kMaxStep];
    WriteBytes(bytes, static_cast<std::int32_t>(EncodeInto(codePoint, bytes)));
}

std::size_t TStandardUtf7Writer::CloseInto(std::uint8_t* out) {
    Out_ = out;
    CloseRun(true);
    return static_cast<std::size_t>(Out_ - out);
}

std::size_t TStandardUtf7Writer::EncodeInto(char32_t codePoint, std::uint8_t* out) {
    Out_ = out;
    if (IsUtf7Direct(codePoint)) {
        CloseRun();
        if (RunEnded_ && (codePoint == '-' || Base64Value(static_cast<std::uint8_t>(codePoint)) >= 0)) PutByte('-');
        RunEnded_ = false;
        PutByte(static_cast<char>(codePoint));
        return static_cast<std::size_t>(Out_ - out);
    }
    if (codePoint == '+' && !InRun_) {
        RunEnded_ = false;
        PutByte('+');
        PutByte('-');
        return static_cast<std::size_t>(Out_ - out);
    }
    if (!InRun_) {
        PutByte('+');
        InRun_ = true;
        RunEnded_ = false;
    }
    if (codePoint < 0x10000) {
        AddUnit(static_cast<char16_t>(codePoint));
    } else {
        AddUnit(static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
        AddUnit(static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
    }
    return static_cast<std::size_t>(Out_ - out);
}

TUtf7WriteState TStandardUtf7Writer::BlockState() const {
    TUtf7WriteState state;
    state.InBase64 = InRun_;
    return state;
}

std::size_t TStandardUtf7Writer::SetBlockState(const TUtf7WriteState& state, std::uint8_t* out) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    InRun_ = state.InBase64;
    RunEnded_ = false;
    Bits_ = 0;
    BitCount_ = 0;
    if (!InRun_ || state.GroupCount == 0) return 0;
    // A byte held gives one character and two bits; two give two and four.
    const std::uint32_t bits =
        state.GroupCount == 2 ? std::uint32_t{state.Group[0]} << 8 | state.Group[1] : state.Group[0];
    const int count = 8 * state.GroupCount;
    const std::size_t chars = static_cast<std::size_t>(count / 6);
    for (std::size_t k = 0; k < chars; ++k)
        out[k] = static_cast<std::uint8_t>(kAlphabet[(bits >> (count - 6 * (k + 1))) & 0x3F]);
    BitCount_ = count % 6;
    Bits_ = bits & ((1u << BitCount_) - 1);
    return chars;
}

void TStandardUtf7Writer::Flush() {
    TStandardWriter::Flush();
    std::uint8_t bytes[kMaxStep];
    WriteBytes(bytes, static_cast<std::int32_t>(CloseInto(bytes)));
}

constexpr TCodecFactory Utf7Codec = {
    [](std::string_view) -> std::unique_ptr<TCharReader> { return std::make_unique<TStandardUtf7Reader>(); },
    [](std::string_view) -> std::unique_ptr<TCharWriter> { return std::make_unique<TStandardUtf7Writer>(); },
};

}  // namespace wrenfold::standard
