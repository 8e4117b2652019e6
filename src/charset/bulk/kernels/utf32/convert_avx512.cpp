#include "charset/bulk/kernels/utf32/utf32.h"
#include "cpu/simd_avx512.h"

namespace wrenfold::bulk_kernels {

namespace {

WRENFOLD_TARGET_AVX512 inline __m512i Swapped(__m512i values) {
    const __m128i order = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    return _mm512_shuffle_epi8(values, _mm512_broadcast_i32x4(order));
}

// A bit set for a value below U+10000 that is no surrogate half.
WRENFOLD_TARGET_AVX512 inline __mmask16 Plain(__m512i values) {
    const __mmask16 small = _mm512_testn_epi32_mask(values, _mm512_set1_epi32(static_cast<int>(0xFFFF0000u)));
    const __mmask16 half =
        _mm512_cmpeq_epi32_mask(_mm512_and_si512(values, _mm512_set1_epi32(0xF800)), _mm512_set1_epi32(0xD800));
    return static_cast<__mmask16>(small & ~half);
}

}  // namespace

WRENFOLD_TARGET_AVX512 TAdvance Utf32ToUtf16Avx512(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                                                   std::uint8_t* outEnd, bool big) {
    while (Left(in, inEnd) >= 128 && Left(out, outEnd) >= 64) {
        __m512i a = _mm512_loadu_si512(in);
        __m512i b = _mm512_loadu_si512(in + 64);
        if (big) {
            a = Swapped(a);
            b = Swapped(b);
        }
        if ((Plain(a) & Plain(b)) != 0xFFFF) break;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvtepi32_epi16(a));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm512_cvtepi32_epi16(b));
        in += 128;
        out += 64;
    }
    return {in, out};
}

WRENFOLD_TARGET_AVX512 TAdvance Utf16ToUtf32Avx512(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                                                   std::uint8_t* outEnd, bool big) {
    while (Left(in, inEnd) >= 64 && Left(out, outEnd) >= 128) {
        const __m512i units = _mm512_loadu_si512(in);
        const __mmask32 half =
            _mm512_cmpeq_epi16_mask(_mm512_and_si512(units, _mm512_set1_epi16(static_cast<short>(0xF800))),
                                    _mm512_set1_epi16(static_cast<short>(0xD800)));
        if (half != 0) break;
        __m512i a = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(units));
        __m512i b = _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(units, 1));
        if (big) {
            a = Swapped(a);
            b = Swapped(b);
        }
        _mm512_storeu_si512(out, a);
        _mm512_storeu_si512(out + 64, b);
        in += 64;
        out += 128;
    }
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
