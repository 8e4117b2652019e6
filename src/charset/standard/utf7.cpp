#include "charset/standard/utf7.h"

namespace wrenfold::standard {

TStandardUtf7Reader::TStandardUtf7Reader() {
    BaseCreate();
    SetName("utf-7");
}

bool TStandardUtf7Reader::InputAtEnd() {
    TStreamBytes bytes{*this};
    if (!TUtf7Steps<TStreamBytes>(Position_, bytes).RunMayEnd()) return false;
    return TStandardReader::InputAtEnd();
}

char32_t TStandardUtf7Reader::DecodePoint() {
    TStreamBytes bytes{*this};
    const TUtf7Point point = TUtf7Steps<TStreamBytes>(Position_, bytes).Read();
    if (point.Failed) Refuse(point.Kind);
    return point.CodePoint;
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
