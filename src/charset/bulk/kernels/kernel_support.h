#pragma once

// What the bulk kernels' files share: loads and stores of words at any
// address and, for the vector forms, of 128-bit blocks, and the lanes of
// one block or another by a mask.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "charset/bulk/target.h"

namespace wrenfold::bulk_kernels {

inline std::uint16_t Load16(const std::uint8_t* at) {
    std::uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
}
inline std::uint64_t Load64(const std::uint8_t* at) {
    std::uint64_t value;
    std::memcpy(&value, at, 8);
    return value;
}
inline void Store16(std::uint8_t* at, std::uint32_t value) {
    const auto v = static_cast<std::uint16_t>(value);
    std::memcpy(at, &v, 2);
}
inline void Store64(std::uint8_t* at, std::uint64_t value) { std::memcpy(at, &value, 8); }

inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

inline std::size_t Left(const std::uint8_t* at, const std::uint8_t* end) { return static_cast<std::size_t>(end - at); }

// Eight bytes as four UTF-16LE units each, into 16 bytes.
inline void WidenWord(std::uint64_t word, std::uint8_t* out) {
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    for (int k = 0; k < 4; ++k) {
        lo |= ((word >> (8 * k)) & 0xFF) << (16 * k);
        hi |= ((word >> (8 * (k + 4))) & 0xFF) << (16 * k);
    }
    Store64(out, lo);
    Store64(out + 8, hi);
}

WRENFOLD_TARGET_SSE2 inline __m128i Load128(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
WRENFOLD_TARGET_SSE2 inline void Store128(std::uint8_t* at, __m128i value) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value);
}
// Lanes of `mask` where `on` is set, of `off` elsewhere.
WRENFOLD_TARGET_SSE2 inline __m128i Select(__m128i on, __m128i mask, __m128i off) {
    return _mm_or_si128(_mm_and_si128(mask, on), _mm_andnot_si128(mask, off));
}

// All ones in the bytes that lie in [lo, hi].
WRENFOLD_TARGET_SSE2 inline __m128i BytesIn(__m128i bytes, std::uint8_t lo, std::uint8_t hi) {
    // Shifted so that [lo, hi] becomes the lowest signed bytes.
    const __m128i shifted = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - lo)));
    return _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(0x80 + (hi - lo) + 1)), shifted);
}

// Sixteen UTF-16LE units (32 bytes at `in`) as bytes: a unit above 0xFF
// saturates to 0xFF or, above 0x7FFF (as signed), to 0.
WRENFOLD_TARGET_SSE2 inline __m128i PackedUnits(const std::uint8_t* in) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
    return _mm_packus_epi16(a, b);
}

// For a mask below 0xFFFF: its set bits before the first clear one.
inline unsigned CountTrailingOnes(unsigned mask) { return static_cast<unsigned>(__builtin_ctz(~mask)); }

}  // namespace wrenfold::bulk_kernels
