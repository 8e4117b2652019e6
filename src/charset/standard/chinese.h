#pragma once

// The web's Chinese encodings, as the WHATWG Encoding Standard defines
// them: gb18030 (GB18030-2022's two-byte codes, four-byte codes for the
// rest of Unicode by index gb18030 ranges) and GBK, which reads as gb18030
// does and writes the two-byte codes (and 0x80 for the euro sign) only; and
// Big5 with the Hong Kong Supplementary Character Set, which reads four
// codes as two code points each and writes none of the HKSCS codes below
// 0xA140.

#include <cstddef>
#include <cstdint>

#include "charset/standard/multi_byte.h"

namespace wrenfold::standard {

// The gb18030 decoder, which GBK shares.
struct TGb18030Decoder : TNoStateOnlySteps {
    static constexpr std::size_t kMaxSequence = 4;
    static constexpr bool kAsciiIsItself = true;
    struct TDecoderState {};

    static TMultiByteStep Decode(TDecoderState& state, const std::uint8_t* bytes, std::size_t available, bool last);
};

// gb18030's four-byte area: the code point of a pointer (0 where there is
// none) and the pointer of a code point that the two-byte codes lack.
char32_t Gb18030RangesCodePoint(std::uint32_t pointer);
std::uint32_t Gb18030RangesPointer(char32_t codePoint);

template <bool IsGbk>
struct TGb18030Codec : TGb18030Decoder, TStatelessEncoder {
    static constexpr TMultiByteCodec kCodec = IsGbk ? TMultiByteCodec::Gbk : TMultiByteCodec::Gb18030;
    static constexpr std::size_t kMaxEncoded = 4;

    static bool CanEncode(char32_t codePoint);
    static std::size_t Encode(TEncoderState& state, char32_t codePoint, std::uint8_t* out);
};

using TGb18030 = TGb18030Codec<false>;
using TGbk = TGb18030Codec<true>;

extern template struct TGb18030Codec<false>;
extern template struct TGb18030Codec<true>;

struct TBig5 : TNoStateOnlySteps, TStatelessEncoder {
    static constexpr TMultiByteCodec kCodec = TMultiByteCodec::Big5;
    static constexpr std::size_t kMaxSequence = 2;
    static constexpr std::size_t kMaxEncoded = 2;
    static constexpr bool kAsciiIsItself = true;
    struct TDecoderState {};

    static TMultiByteStep Decode(TDecoderState& state, const std::uint8_t* bytes, std::size_t available, bool last);
    static bool CanEncode(char32_t codePoint);
    // Big5's code points above U+FFFF are all in plane 2.
    static bool CanEncodeHighHalf(char16_t high) { return high >= 0xD840 && high <= 0xD87F; }
    static std::size_t Encode(TEncoderState& state, char32_t codePoint, std::uint8_t* out);
};

}  // namespace wrenfold::standard
