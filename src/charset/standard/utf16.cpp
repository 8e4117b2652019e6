#include "charset/standard/utf16.h"

#include <algorithm>

namespace wrenfold::standard {

TStandardUtf16Reader::TStandardUtf16Reader(std::string_view name, TByteOrder order, bool markDecides)
    : Order_(order), MarkDecides_(markDecides) {
    BaseCreate();
    SetName(name);
}

std::unique_ptr<TCharRWBase> TStandardUtf16Reader::Create() const {
    return std::make_unique<TStandardUtf16Reader>(Name(), Order_, MarkDecides_);
}

bool TStandardUtf16Reader::NextUnit(char16_t& unit) {
    std::uint8_t bytes[2];
    const std::int32_t got = std::clamp(ReadBytes(bytes, 2), 0, 2);
    if (got == 0) return false;
    if (got == 1) Refuse(TMalformedKind::Truncated);
    unit = LoadUnit16(bytes, Order_);
    return true;
}

void TStandardUtf16Reader::TakeMark() {
    if (!MarkDecides_ || Started_) return;
    Started_ = true;
    std::uint8_t bytes[2];
    const std::int32_t got = std::clamp(ReadBytes(bytes, 2), 0, 2);
    if (got == 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return;
    if (got == 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        Order_ = TByteOrder::Little;
        return;
    }
    Unread(got);
}

bool TStandardUtf16Reader::InputAtEnd() {
    TakeMark();
    return TStandardReader::InputAtEnd();
}

char32_t TStandardUtf16Reader::DecodePoint() {
    TakeMark();
    char16_t unit = 0;
    if (!NextUnit(unit)) Refuse(TMalformedKind::Truncated);
    if (IsLowSurrogate(unit)) Refuse(TMalformedKind::UnpairedSurrogate);
    if (!IsHighSurrogate(unit)) return unit;
    std::uint8_t bytes[2];
    const std::int32_t got = std::clamp(ReadBytes(bytes, 2), 0, 2);
    if (got == 2 && IsLowSurrogate(LoadUnit16(bytes, Order_))) return JoinSurrogates(unit, LoadUnit16(bytes, Order_));
    // What follows the lone half is read again on its own.
    Unread(got);
    Refuse(TMalformedKind::UnpairedSurrogate);
}

TStandardUtf16Writer::TStandardUtf16Writer(std::string_view name, TByteOrder order, bool writesMark)
    : Order_(order), WritesMark_(writesMark) {
    SetName(name);
}

std::unique_ptr<TCharRWBase> TStandardUtf16Writer::Create() const {
    return std::make_unique<TStandardUtf16Writer>(Name(), Order_, WritesMark_);
}

void TStandardUtf16Writer::PutUnit(char16_t unit) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(Order_ == TByteOrder::Little ? unit & 0xFF : unit >> 8),
                                   static_cast<std::uint8_t>(Order_ == TByteOrder::Little ? unit >> 8 : unit & 0xFF)};
    WriteBytes(bytes, 2);
}

void TStandardUtf16Writer::EncodePoint(char32_t codePoint) {
    if (WritesMark_ && !Started_) PutUnit(0xFEFF);
    Started_ = true;
    if (codePoint < 0x10000) {
        PutUnit(static_cast<char16_t>(codePoint));
        return;
    }
    PutUnit(static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
    PutUnit(static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
}

namespace {

// A reader without a mark reads `ReadOrder`; a writer writes `WriteOrder`.
template <TByteOrder ReadOrder, TByteOrder WriteOrder, bool Mark>
constexpr TCodecFactory Utf16Factory() {
    return {
        [](std::string_view key) -> std::unique_ptr<TCharReader> {
            return std::make_unique<TStandardUtf16Reader>(key, ReadOrder, Mark);
        },
        [](std::string_view key) -> std::unique_ptr<TCharWriter> {
            return std::make_unique<TStandardUtf16Writer>(key, WriteOrder, Mark);
        },
    };
}

}  // namespace

constexpr TCodecFactory Utf16LeCodec = Utf16Factory<TByteOrder::Little, TByteOrder::Little, false>();
constexpr TCodecFactory Utf16BeCodec = Utf16Factory<TByteOrder::Big, TByteOrder::Big, false>();
// Unmarked input is big-endian (RFC 2781); the writer writes a little-endian
// mark and text, as iconv, uconv and Python do.
constexpr TCodecFactory Utf16Codec = Utf16Factory<TByteOrder::Big, TByteOrder::Little, true>();

}  // namespace wrenfold::standard
