#pragma once

// EUC-KR as the WHATWG Encoding Standard defines it: KS X 1001 with the
// Unified Hangul Code of Windows' code page 949, so that every Hangul
// syllable has a code.

#include <cstddef>
#include <cstdint>

#include "charset/standard/multi_byte.h"

namespace wrenfold::standard {

struct TEucKr : TNoStateOnlySteps, TStatelessEncoder {
    static constexpr TMultiByteCodec kCodec = TMultiByteCodec::EucKr;
    static constexpr std::size_t kMaxSequence = 2;
    static constexpr std::size_t kMaxEncoded = 2;
    static constexpr bool kAsciiIsItself = true;
    struct TDecoderState {};

    static TMultiByteStep Decode(TDecoderState& state, const std::uint8_t* bytes, std::size_t available, bool last);
    static bool CanEncode(char32_t codePoint);
    static std::size_t Encode(TEncoderState& state, char32_t codePoint, std::uint8_t* out);
};

}  // namespace wrenfold::standard
