#include <tmmintrin.h>

#include "charset/bulk/kernels/utf32/utf32.h"
#include "cpu/target.h"

namespace wrenfold::bulk_kernels {

namespace {

// Each value's bytes reversed, for a big-endian side.
WRENFOLD_TARGET_SSSE3 inline __m128i Swapped(__m128i values) {
    return _mm_shuffle_epi8(values, _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
}

// All ones in a value that is below U+10000 and no surrogate half.
WRENFOLD_TARGET_SSSE3 inline __m128i Plain(__m128i values) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i small = _mm_cmpeq_epi32(_mm_srli_epi32(values, 16), zero);
    const __m128i half = _mm_cmpeq_epi32(_mm_and_si128(values, _mm_set1_epi32(0xF800)), _mm_set1_epi32(0xD800));
    return _mm_andnot_si128(half, small);
}

}  // namespace

WRENFOLD_TARGET_SSSE3 TAdvance Utf32ToUtf16Ssse3(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                                                 std::uint8_t* outEnd, bool big) {
    // The low half of each value, four to the low eight bytes.
    const __m128i lows = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    while (Left(in, inEnd) >= 32 && Left(out, outEnd) >= 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        if (big) {
            a = Swapped(a);
            b = Swapped(b);
        }
        if (_mm_movemask_epi8(_mm_and_si128(Plain(a), Plain(b))) != 0xFFFF) break;
        const __m128i units = _mm_unpacklo_epi64(_mm_shuffle_epi8(a, lows), _mm_shuffle_epi8(b, lows));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
        in += 32;
        out += 16;
    }
    return {in, out};
}

WRENFOLD_TARGET_SSSE3 TAdvance Utf16ToUtf32Ssse3(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                                                 std::uint8_t* outEnd, bool big) {
    const __m128i zero = _mm_setzero_si128();
    while (Left(in, inEnd) >= 16 && Left(out, outEnd) >= 32) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i half = _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xF800))),
                                             _mm_set1_epi16(static_cast<short>(0xD800)));
        if (_mm_movemask_epi8(half) != 0) break;
        __m128i a = _mm_unpacklo_epi16(units, zero);
        __m128i b = _mm_unpackhi_epi16(units, zero);
        if (big) {
            a = Swapped(a);
            b = Swapped(b);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), b);
        in += 16;
        out += 32;
    }
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
