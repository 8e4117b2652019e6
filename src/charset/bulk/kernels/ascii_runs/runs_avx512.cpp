// The ASCII runs 64 bytes or units a block, the last block loaded and
// stored under a mask, so that no byte past the run's count or room is
// touched.
#include "cpu/simd_avx512.h"

#include "charset/bulk/kernels/ascii_runs/ascii_runs.h"

namespace wrenfold::ascii_runs {

namespace {

using cpu::FirstBytes;
using cpu::FirstUnits;

// Bit i set where byte i lies in [lo, 0x7F]: as signed bytes, "greater than
// 0" or "greater than -1".
WRENFOLD_TARGET_AVX512 inline __mmask64 InRange(__m512i bytes, __m512i floor) {
    return _mm512_cmpgt_epi8_mask(bytes, floor);
}

WRENFOLD_TARGET_AVX512 inline __m512i Floor(std::uint8_t lo) {
    return _mm512_set1_epi8(static_cast<char>(lo == 0 ? -1 : 0));
}

// Units in range, one bit each: no bit above 0x7F, and not 0 where lo is 1.
WRENFOLD_TARGET_AVX512 inline __mmask32 UnitsInRange(__m512i units, std::uint8_t lo) {
    const __mmask32 ascii = _mm512_testn_epi16_mask(units, _mm512_set1_epi16(static_cast<short>(0xFF80)));
    return lo == 0 ? ascii : ascii & _mm512_test_epi16_mask(units, units);
}

WRENFOLD_TARGET_AVX512 inline void WidenStore(__m512i bytes, std::size_t n, std::uint8_t* out) {
    const __m512i lo = _mm512_cvtepu8_epi16(_mm512_castsi512_si256(bytes));
    const __m512i hi = _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(bytes, 1));
    _mm512_mask_storeu_epi16(out, FirstUnits(n), lo);
    _mm512_mask_storeu_epi16(out + 64, FirstUnits(n < 32 ? 0 : n - 32), hi);
}

}  // namespace

WRENFOLD_TARGET_AVX512 std::size_t CopyAvx512(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                              std::uint8_t lo) {
    const __m512i floor = Floor(lo);
    std::size_t i = 0;
    for (; i < count; i += 64) {
        // The last block is loaded under a mask, which touches no byte past it.
        const std::size_t left = count - i;
        const __m512i bytes = _mm512_maskz_loadu_epi8(FirstBytes(left), in + i);
        const std::size_t n = cpu::RunOf(InRange(bytes, floor), left);
        _mm512_mask_storeu_epi8(out + i, FirstBytes(n), bytes);
        if (n < 64) return i + n;
    }
    return count;
}

WRENFOLD_TARGET_AVX512 std::size_t WidenAvx512(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                               std::uint8_t lo) {
    const __m512i floor = Floor(lo);
    std::size_t i = 0;
    for (; i < count; i += 64) {
        const std::size_t left = count - i;
        const __m512i bytes = _mm512_maskz_loadu_epi8(FirstBytes(left), in + i);
        const std::size_t n = cpu::RunOf(InRange(bytes, floor), left);
        WidenStore(bytes, n, out + 2 * i);
        if (n < 64) return i + n;
    }
    return count;
}

WRENFOLD_TARGET_AVX512 std::size_t NarrowAvx512(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                                std::uint8_t lo) {
    std::size_t i = 0;
    for (; i < count; i += 64) {
        const std::size_t left = count - i;
        const __m512i a = _mm512_maskz_loadu_epi16(FirstUnits(left), in + 2 * i);
        const __m512i b = _mm512_maskz_loadu_epi16(FirstUnits(left < 32 ? 0 : left - 32), in + 2 * i + 64);
        const std::uint64_t ok =
            static_cast<std::uint64_t>(UnitsInRange(a, lo)) | static_cast<std::uint64_t>(UnitsInRange(b, lo)) << 32;
        const std::size_t n = cpu::RunOf(ok, left);
        _mm256_mask_storeu_epi8(out + i, FirstUnits(n), _mm512_cvtepi16_epi8(a));
        _mm256_mask_storeu_epi8(out + i + 32, FirstUnits(n < 32 ? 0 : n - 32), _mm512_cvtepi16_epi8(b));
        if (n < 64) return i + n;
    }
    return count;
}

}  // namespace wrenfold::ascii_runs
