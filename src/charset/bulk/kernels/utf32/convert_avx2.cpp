#include <immintrin.h>

#include "charset/bulk/kernels/utf32/utf32.h"
#include "cpu/target.h"

namespace wrenfold::bulk_kernels {

namespace {

WRENFOLD_TARGET_AVX2 inline __m256i Swapped(__m256i values) {
    const __m128i order = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    return _mm256_shuffle_epi8(values, _mm256_broadcastsi128_si256(order));
}

WRENFOLD_TARGET_AVX2 inline __m256i Plain(__m256i values) {
    const __m256i small = _mm256_cmpeq_epi32(_mm256_srli_epi32(values, 16), _mm256_setzero_si256());
    const __m256i half =
        _mm256_cmpeq_epi32(_mm256_and_si256(values, _mm256_set1_epi32(0xF800)), _mm256_set1_epi32(0xD800));
    return _mm256_andnot_si256(half, small);
}

}  // namespace

WRENFOLD_TARGET_AVX2 TAdvance Utf32ToUtf16Avx2(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                                               std::uint8_t* outEnd, bool big) {
    while (Left(in, inEnd) >= 64 && Left(out, outEnd) >= 32) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32));
        if (big) {
            a = Swapped(a);
            b = Swapped(b);
        }
        if (static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(Plain(a), Plain(b)))) != 0xFFFFFFFFu) {
            break;
        }
        // Every value fits 16 bits, so the saturating pack is exact; it
        // takes the lanes in turn, which the permutation puts in order.
        const __m256i units = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), units);
        in += 64;
        out += 32;
    }
    return {in, out};
}

WRENFOLD_TARGET_AVX2 TAdvance Utf16ToUtf32Avx2(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                                               std::uint8_t* outEnd, bool big) {
    while (Left(in, inEnd) >= 32 && Left(out, outEnd) >= 64) {
        const __m256i units = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i half = _mm256_cmpeq_epi16(_mm256_and_si256(units, _mm256_set1_epi16(static_cast<short>(0xF800))),
                                                _mm256_set1_epi16(static_cast<short>(0xD800)));
        if (_mm256_movemask_epi8(half) != 0) break;
        __m256i a = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(units));
        __m256i b = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(units, 1));
        if (big) {
            a = Swapped(a);
            b = Swapped(b);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), b);
        in += 32;
        out += 64;
    }
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
