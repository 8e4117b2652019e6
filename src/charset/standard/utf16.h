#pragma once

// UTF-16 as RFC 2781 defines it: "utf-16le" and "utf-16be" carry no
// byte-order mark; "utf-16" reads a leading mark and drops it, reads
// big-endian without one, and writes a little-endian mark and units, as
// iconv, uconv and Python do. A surrogate half without its partner is
// refused.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "charset/standard.h"
#include "charset/codec_factory.h"
#include "charset/standard/codec.h"

namespace wrenfold::standard {

enum class TByteOrder : std::uint8_t { Little, Big };

// The 16-bit unit at `bytes` in that order.
inline char16_t LoadUnit16(const std::uint8_t* bytes, TByteOrder order) {
    return order == TByteOrder::Little ? static_cast<char16_t>(bytes[0] | bytes[1] << 8)
                                       : static_cast<char16_t>(bytes[0] << 8 | bytes[1]);
}

class TStandardUtf16Reader : public TStandardReader {
public:
    // With `markDecides`, a mark at the front of the input chooses the
    // order and is dropped; `order` is the order without one.
    TStandardUtf16Reader(std::string_view name, TByteOrder order, bool markDecides);
    std::unique_ptr<TCharRWBase> Create() const override;
    TCharRWKind Kind() const override { return TCharRWKind::StandardUtf16; }
    // Without a mark: the bulk path's own loops can take it.
    bool IsPlainLittleEndian() const { return Order_ == TByteOrder::Little && !MarkDecides_; }
    bool IsPlainBigEndian() const { return Order_ == TByteOrder::Big && !MarkDecides_; }
    // "utf-16": a leading mark decides, big-endian without one.
    bool MarkDecides() const { return MarkDecides_; }

protected:
    char32_t DecodePoint() override;
    // A mark with nothing after it is the whole of an empty text.
    bool InputAtEnd() override;

private:
    // Takes a leading mark, once.
    void TakeMark();
    // One unit; false at the end of the input, with a lone byte refused.
    bool NextUnit(char16_t& unit);

    TByteOrder Order_;
    bool MarkDecides_;
    bool Started_ = false;
};

class TStandardUtf16Writer : public TStandardWriter {
public:
    TStandardUtf16Writer(std::string_view name, TByteOrder order, bool writesMark);
    std::unique_ptr<TCharRWBase> Create() const override;
    TCharRWKind Kind() const override { return TCharRWKind::StandardUtf16; }
    bool CanEncodePoint(char32_t codePoint) const override { return codePoint <= 0x10FFFF && !IsSurrogate(codePoint); }
    bool IsPlainLittleEndian() const { return Order_ == TByteOrder::Little && !WritesMark_; }
    bool IsPlainBigEndian() const { return Order_ == TByteOrder::Big && !WritesMark_; }
    // "utf-16": the little-endian mark before the first code point, then
    // little-endian units.
    bool WritesLittleEndianMark() const { return Order_ == TByteOrder::Little && WritesMark_; }

protected:
    void EncodePoint(char32_t codePoint) override;

private:
    void PutUnit(char16_t unit);

    TByteOrder Order_;
    bool WritesMark_;
    bool Started_ = false;
};

// The codecs of the registration list's UTF-16 rows: little-endian and
// big-endian without a mark, and "utf-16", whose mark decides.
extern const TCodecFactory Utf16LeCodec;
extern const TCodecFactory Utf16BeCodec;
extern const TCodecFactory Utf16Codec;

}  // namespace wrenfold::standard
