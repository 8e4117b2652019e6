#include <immintrin.h>

#include "charset/bulk/kernels/kernel_support.h"
#include "charset/bulk/kernels/utf7_read/utf7_read.h"
#include "cpu/simd_avx2.h"

namespace wrenfold::bulk_utf7 {

using bulk_kernels::CountTrailingOnes;

namespace {

using W = cpu::TAvx2;

// All ones where a byte is neither "+", 0 nor above 0x7F: as signed bytes,
// [1, 0x7F] is "greater than 0".
WRENFOLD_TARGET_AVX2 inline __m256i Direct(__m256i bytes) {
    return _mm256_andnot_si256(_mm256_cmpeq_epi8(bytes, W::Bytes('+')),
                               _mm256_cmpgt_epi8(bytes, _mm256_setzero_si256()));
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
    const __m256i plus = _mm256_cmpeq_epi8(bytes, W::Bytes('+'));
    // Letters (either case), "/" and the digits (0x2F to 0x39), "+".
    const __m256i base64 = _mm256_or_si256(
        _mm256_or_si256(W::BytesIn(_mm256_or_si256(bytes, W::Bytes(0x20)), 'a', 'z'), W::BytesIn(bytes, '/', '9')),
        plus);
    return {W::Mask(Direct(bytes)) ^ 0xFFFFFFFFu, W::Mask(base64), W::Mask(_mm256_cmpeq_epi8(bytes, W::Bytes('-')))};
}

// Base64 characters to their 6-bit values: by the high nibble, "/" apart
// from "+" (both 0x2_) by one step down in the table.
WRENFOLD_TARGET_AVX2 inline __m256i Base64Values(__m256i chars) {
    const __m256i roll = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4, -65,
                                          -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi32(chars, 4), W::Bytes(0x0F));
    const __m256i slash = _mm256_cmpeq_epi8(chars, W::Bytes('/'));
    return _mm256_add_epi8(chars, _mm256_shuffle_epi8(roll, _mm256_add_epi8(high, slash)));
}

// Each group's four values as its 24 bits, the first byte in byte 2 of
// the group's lane of 32; then in each half the first 12 bytes as six
// UTF-16LE units (each unit's two bytes swapped from the run's order).
WRENFOLD_TARGET_AVX2 inline __m256i GroupsAsUnits(__m256i values) {
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i order = _mm256_setr_epi8(1, 2, 6, 0, 4, 5, 9, 10, 14, 8, 12, 13, -1, -1, -1, -1, 1, 2, 6, 0, 4, 5, 9,
                                           10, 14, 8, 12, 13, -1, -1, -1, -1);
    return _mm256_shuffle_epi8(groups, order);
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
        const std::uint32_t direct = W::Mask(Direct(bytes));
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
        const std::uint32_t direct = W::Mask(Direct(bytes));
        if (direct != 0xFFFFFFFFu) return i + CountTrailingOnes(direct);
    }
    return i + DirectUnitsScalar(in + i, count - i, out + 2 * i);
}

// 32 characters at a time, each block's 24 bytes together; the loads take
// whole 4-byte words under a mask, so no byte past the characters' last
// word is read.
WRENFOLD_TARGET_AVX2 bool DecodeRunUnitsAvx2(const TBase64Values&, const std::uint8_t* in, unsigned chars,
                                             unsigned units, std::uint8_t* out) {
    const __m256i bytePlaces = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                                20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const __m256i wordPlaces = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (unsigned done = 0; done < units; done += 12, in += 32, chars -= 32, out += 24) {
        const int taken = static_cast<int>(chars < 32 ? chars : 32);
        const __m256i words = _mm256_cmpgt_epi32(_mm256_set1_epi32((taken + 3) / 4), wordPlaces);
        const __m256i bytes = _mm256_maskload_epi32(reinterpret_cast<const int*>(in), words);
        const __m256i kept = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(taken)), bytePlaces);
        const __m256i halves = GroupsAsUnits(_mm256_and_si256(Base64Values(bytes), kept));
        const __m256i le = _mm256_permutevar8x32_epi32(halves, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
        const unsigned count = units - done < 12 ? units - done : 12;
        const std::uint32_t zero = W::Mask(_mm256_cmpeq_epi16(le, _mm256_setzero_si256()));
        if ((zero & ((std::uint32_t{1} << (2 * count)) - 1)) != 0) return false;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), le);
    }
    return true;
}

}  // namespace wrenfold::bulk_utf7
