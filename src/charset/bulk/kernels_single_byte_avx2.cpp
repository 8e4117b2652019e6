#include <immintrin.h>

#include "charset/bulk/kernels_wide.h"
#include "charset/bulk/target.h"

namespace wrenfold::bulk_kernels {

namespace {

inline std::size_t Left(const std::uint8_t* at, const std::uint8_t* end) { return static_cast<std::size_t>(end - at); }

// The marked entries of eight bytes, gathered.
WRENFOLD_TARGET_AVX2 inline __m256i Gather8(const TDecodeTable& table, const std::uint8_t* in) {
    const __m256i index = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in)));
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(table.Marked.data()), index, 4);
}

// Sixteen entries as units in order (the pack works within 128-bit lanes).
WRENFOLD_TARGET_AVX2 inline __m256i Units16(__m256i a, __m256i b) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
}

}  // namespace

// Blocks of 32 bytes, their entries gathered eight at a time from the
// marked table; one test of the marks for the block.
WRENFOLD_TARGET_AVX2 TAdvance SingleByteToUtf16Avx2(const TDecodeTable& table, const std::uint8_t* in,
                                                    const std::uint8_t* inEnd, std::uint8_t* out,
                                                    std::uint8_t* outEnd) {
    const __m256i mark = _mm256_set1_epi32(static_cast<int>(kNoCharacter));
    while (Left(in, inEnd) >= 32 && Left(out, outEnd) >= 64) {
        const __m256i a = Gather8(table, in);
        const __m256i b = Gather8(table, in + 8);
        const __m256i c = Gather8(table, in + 16);
        const __m256i d = Gather8(table, in + 24);
        const __m256i marks = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
        if (!_mm256_testz_si256(marks, mark)) break;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), Units16(a, b));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), Units16(c, d));
        in += 32;
        out += 64;
    }
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
