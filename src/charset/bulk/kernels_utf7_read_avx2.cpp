#include <immintrin.h>

#include "charset/bulk/kernel_support.h"
#include "charset/bulk/kernels_wide.h"
#include "charset/bulk/target.h"

namespace wrenfold::bulk_utf7 {

using bulk_kernels::CountTrailingOnes;

namespace {

WRENFOLD_TARGET_AVX2 inline __m256i Bytes(int value) { return _mm256_set1_epi8(static_cast<char>(value)); }
WRENFOLD_TARGET_AVX2 inline std::uint32_t Mask(__m256i lanes) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes));
}

// All ones in the bytes that lie in [lo, hi]: shifted so that [lo, hi]
// becomes the lowest signed bytes.
WRENFOLD_TARGET_AVX2 inline __m256i BytesIn(__m256i bytes, std::uint8_t lo, std::uint8_t hi) {
    const __m256i shifted = _mm256_add_epi8(bytes, Bytes(0x80 - lo));
    return _mm256_cmpgt_epi8(Bytes(0x80 + (hi - lo) + 1), shifted);
}

// All ones where a byte is neither "+", 0 nor above 0x7F: as signed bytes,
// [1, 0x7F] is "greater than 0".
WRENFOLD_TARGET_AVX2 inline __m256i Direct(__m256i bytes) {
    return _mm256_andnot_si256(_mm256_cmpeq_epi8(bytes, Bytes('+')), _mm256_cmpgt_epi8(bytes, _mm256_setzero_si256()));
}

struct TClasses {
    std::uint64_t Stop, Base64, Dash;
};

// The classes of the 32 bytes at `in`, and the bytes as units to `wide`.
WRENFOLD_TARGET_AVX2 inline TClasses ClassifyBlock(const std::uint8_t* in, std::uint8_t* wide) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(wide), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(wide + 32),
                        _mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1)));
    const __m256i plus = _mm256_cmpeq_epi8(bytes, Bytes('+'));
    // Letters (either case), "/" and the digits (0x2F to 0x39), "+".
    const __m256i base64 = _mm256_or_si256(
        _mm256_or_si256(BytesIn(_mm256_or_si256(bytes, Bytes(0x20)), 'a', 'z'), BytesIn(bytes, '/', '9')), plus);
    return {Mask(Direct(bytes)) ^ 0xFFFFFFFFu, Mask(base64), Mask(_mm256_cmpeq_epi8(bytes, Bytes('-')))};
}

}  // namespace

WRENFOLD_TARGET_AVX2 void ClassifyAvx2(const std::uint8_t* in, TWindow& window) {
    const TClasses low = ClassifyBlock(in, window.Wide);
    const TClasses high = ClassifyBlock(in + 32, window.Wide + 64);
    window.Stop = low.Stop | high.Stop << 32;
    window.Base64 = low.Base64 | high.Base64 << 32;
    window.Dash = low.Dash | high.Dash << 32;
}

WRENFOLD_TARGET_AVX2 std::size_t DirectBytesAvx2(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
        const std::uint32_t direct = Mask(Direct(bytes));
        if (direct != 0xFFFFFFFFu) return i + CountTrailingOnes(direct);
    }
    return i + DirectBytesScalar(in + i, count - i, out + i);
}

WRENFOLD_TARGET_AVX2 std::size_t DirectUnitsAvx2(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i),
                            _mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i + 32),
                            _mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1)));
        const std::uint32_t direct = Mask(Direct(bytes));
        if (direct != 0xFFFFFFFFu) return i + CountTrailingOnes(direct);
    }
    return i + DirectUnitsScalar(in + i, count - i, out + 2 * i);
}

}  // namespace wrenfold::bulk_utf7
