#include <emmintrin.h>

#include <cstring>

#include "charset/bulk/ascii_runs.h"
#include "charset/bulk/kernel_support.h"
#include "charset/bulk/target.h"

namespace wrenfold::ascii_runs {

using bulk_kernels::CountTrailingOnes;

namespace {

// Bit i set where byte i of the block lies in [lo, 0x7F].
WRENFOLD_TARGET_SSE2 inline unsigned BytesInRangeMask(__m128i block, std::uint8_t lo) {
    // As signed bytes, [1, 0x7F] is "greater than 0" and [0, 0x7F] is
    // "greater than -1".
    const __m128i floor = _mm_set1_epi8(static_cast<char>(lo == 0 ? -1 : 0));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(block, floor)));
}

}  // namespace

WRENFOLD_TARGET_SSE2 std::size_t CopySse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                          std::uint8_t lo) {
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const unsigned mask = BytesInRangeMask(block, lo);
        if (mask != 0xFFFFu) {
            const unsigned n = CountTrailingOnes(mask);
            std::memcpy(out + i, in + i, n);
            return i + n;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), block);
    }
    return i + CopyScalar(in + i, count - i, out + i, lo);
}

WRENFOLD_TARGET_SSE2 std::size_t WidenSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                           std::uint8_t lo) {
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const unsigned mask = BytesInRangeMask(block, lo);
        if (mask != 0xFFFFu) {
            const unsigned n = CountTrailingOnes(mask);
            return i + WidenScalar(in + i, n, out + 2 * i, lo);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(block, zero));
    }
    return i + WidenScalar(in + i, count - i, out + 2 * i, lo);
}

WRENFOLD_TARGET_SSE2 std::size_t NarrowSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                            std::uint8_t lo) {
    const __m128i highBits = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i + 16));
        // All ones where a unit has no bit above 0x7F and, where 0 is not
        // allowed, is not 0.
        __m128i okA = _mm_cmpeq_epi16(_mm_and_si128(a, highBits), zero);
        __m128i okB = _mm_cmpeq_epi16(_mm_and_si128(b, highBits), zero);
        if (lo != 0) {
            okA = _mm_andnot_si128(_mm_cmpeq_epi16(a, zero), okA);
            okB = _mm_andnot_si128(_mm_cmpeq_epi16(b, zero), okB);
        }
        if (_mm_movemask_epi8(_mm_and_si128(okA, okB)) != 0xFFFF) {
            return i + NarrowScalar(in + 2 * i, 16, out + i, lo);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
    return i + NarrowScalar(in + 2 * i, count - i, out + i, lo);
}

}  // namespace wrenfold::ascii_runs
