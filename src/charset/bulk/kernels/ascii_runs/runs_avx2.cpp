#include <immintrin.h>

#include <cstring>

#include "charset/bulk/ascii_runs.h"
#include "charset/bulk/kernel_support.h"
#include "charset/bulk/kernels_wide.h"
#include "charset/bulk/target.h"

namespace wrenfold::ascii_runs {

using bulk_kernels::CountTrailingOnes;

namespace {

WRENFOLD_TARGET_AVX2 inline __m256i Load256(const std::uint8_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
WRENFOLD_TARGET_AVX2 inline void Store256(std::uint8_t* at, __m256i value) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value);
}

// Bit i set where byte i lies in [lo, 0x7F]: as signed bytes, "greater than
// 0" or "greater than -1".
WRENFOLD_TARGET_AVX2 inline std::uint32_t InRange(__m256i bytes, __m256i floor) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(bytes, floor)));
}

}  // namespace

WRENFOLD_TARGET_AVX2 std::size_t CopyAvx2(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                          std::uint8_t lo) {
    const __m256i floor = _mm256_set1_epi8(static_cast<char>(lo == 0 ? -1 : 0));
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i bytes = Load256(in + i);
        const std::uint32_t mask = InRange(bytes, floor);
        if (mask != 0xFFFFFFFFu) {
            const std::size_t n = CountTrailingOnes(mask);
            std::memcpy(out + i, in + i, n);
            return i + n;
        }
        Store256(out + i, bytes);
    }
    return i + CopyScalar(in + i, count - i, out + i, lo);
}

WRENFOLD_TARGET_AVX2 std::size_t WidenAvx2(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                           std::uint8_t lo) {
    const __m256i floor = _mm256_set1_epi8(static_cast<char>(lo == 0 ? -1 : 0));
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i bytes = Load256(in + i);
        const std::uint32_t mask = InRange(bytes, floor);
        if (mask != 0xFFFFFFFFu) return i + WidenScalar(in + i, CountTrailingOnes(mask), out + 2 * i, lo);
        Store256(out + 2 * i, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes)));
        Store256(out + 2 * i + 32, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1)));
    }
    return i + WidenScalar(in + i, count - i, out + 2 * i, lo);
}

WRENFOLD_TARGET_AVX2 std::size_t NarrowAvx2(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                            std::uint8_t lo) {
    const __m256i highBits = _mm256_set1_epi16(static_cast<short>(0xFF80));
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i a = Load256(in + 2 * i);
        const __m256i b = Load256(in + 2 * i + 32);
        // All ones where a unit has no bit above 0x7F and, where 0 is not
        // allowed, is not 0.
        __m256i okA = _mm256_cmpeq_epi16(_mm256_and_si256(a, highBits), zero);
        __m256i okB = _mm256_cmpeq_epi16(_mm256_and_si256(b, highBits), zero);
        if (lo != 0) {
            okA = _mm256_andnot_si256(_mm256_cmpeq_epi16(a, zero), okA);
            okB = _mm256_andnot_si256(_mm256_cmpeq_epi16(b, zero), okB);
        }
        if (_mm256_movemask_epi8(_mm256_and_si256(okA, okB)) != -1) {
            return i + NarrowScalar(in + 2 * i, 32, out + i, lo);
        }
        // The pack works within 128-bit lanes: the quarters put back in order.
        Store256(out + i, _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8));
    }
    return i + NarrowScalar(in + 2 * i, count - i, out + i, lo);
}

}  // namespace wrenfold::ascii_runs
