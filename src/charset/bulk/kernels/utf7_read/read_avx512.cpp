#include "cpu/simd_avx512.h"

#include "charset/bulk/kernels/utf7_read/utf7_read.h"

namespace wrenfold::bulk_utf7 {

namespace {

using cpu::FirstBytes;
using cpu::FirstUnits;
using W = cpu::TAvx512;

// Bit i set where byte i is neither "+", 0 nor above 0x7F: as signed bytes,
// [1, 0x7F] is "greater than 0".
WRENFOLD_TARGET_AVX512 inline std::uint64_t DirectBytes(__m512i bytes) {
    return _mm512_cmpgt_epi8_mask(bytes, _mm512_setzero_si512()) & ~_mm512_cmpeq_epi8_mask(bytes, W::Bytes('+'));
}

// Base64 characters to their 6-bit values: by the high nibble, "/" apart
// from "+" (both 0x2_) by one step down in the table.
WRENFOLD_TARGET_AVX512 inline __m512i Base64Values(__m512i chars) {
    const __m512i roll =
        _mm512_broadcast_i32x4(_mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0));
    const __m512i high = _mm512_and_si512(_mm512_srli_epi32(chars, 4), W::Bytes(0x0F));
    const __m512i slash = _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(chars, W::Bytes('/')));
    return _mm512_add_epi8(chars, _mm512_shuffle_epi8(roll, _mm512_add_epi8(high, slash)));
}
}  // namespace

WRENFOLD_TARGET_AVX512 void ClassifyAvx512(const std::uint8_t* in, TWindow& window) {
    const __m512i bytes = _mm512_loadu_si512(in);
    _mm512_storeu_si512(window.Wide, _mm512_cvtepu8_epi16(_mm512_castsi512_si256(bytes)));
    _mm512_storeu_si512(window.Wide + 64, _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(bytes, 1)));
    const std::uint64_t plus = _mm512_cmpeq_epi8_mask(bytes, W::Bytes('+'));
    // Letters (either case), "/" and the digits (0x2F to 0x39), "+".
    const std::uint64_t letters = _mm512_cmple_epu8_mask(
        _mm512_sub_epi8(_mm512_or_si512(bytes, W::Bytes(0x20)), W::Bytes('a')), W::Bytes('z' - 'a'));
    const std::uint64_t slashDigits =
        _mm512_cmple_epu8_mask(_mm512_sub_epi8(bytes, W::Bytes('/')), W::Bytes('9' - '/'));
    window.Stop = ~DirectBytes(bytes);
    window.Base64 = letters | slashDigits | plus;
    window.Dash = _mm512_cmpeq_epi8_mask(bytes, W::Bytes('-'));
}

WRENFOLD_TARGET_AVX512 std::size_t DirectBytesAvx512(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    for (std::size_t i = 0; i < count; i += 64) {
        // The last block is loaded under a mask, which touches no byte past it.
        const std::size_t left = count - i;
        const __m512i bytes = _mm512_maskz_loadu_epi8(FirstBytes(left), in + i);
        const std::size_t n = cpu::RunOf(DirectBytes(bytes), left);
        _mm512_mask_storeu_epi8(out + i, FirstBytes(n), bytes);
        if (n < 64) return i + n;
    }
    return count;
}

WRENFOLD_TARGET_AVX512 std::size_t DirectUnitsAvx512(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    for (std::size_t i = 0; i < count; i += 64) {
        const std::size_t left = count - i;
        const __m512i bytes = _mm512_maskz_loadu_epi8(FirstBytes(left), in + i);
        const std::size_t n = cpu::RunOf(DirectBytes(bytes), left);
        _mm512_mask_storeu_epi16(out + 2 * i, FirstUnits(n), _mm512_cvtepu8_epi16(_mm512_castsi512_si256(bytes)));
        _mm512_mask_storeu_epi16(out + 2 * i + 64, FirstUnits(n < 32 ? 0 : n - 32),
                                 _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(bytes, 1)));
        if (n < 64) return i + n;
    }
    return count;
}

// The 64 characters of a window at once: the groups' 24 bits, then in each
// lane of 16 bytes the first 12 as six UTF-16LE units (each unit's bytes
// swapped from the run's order), the lanes' units side by side.
WRENFOLD_TARGET_AVX512 bool DecodeRunUnitsAvx512(const TBase64Values&, const std::uint8_t* in, unsigned chars,
                                                 unsigned units, std::uint8_t* out) {
    const __m512i values =
        _mm512_maskz_mov_epi8(FirstBytes(chars), Base64Values(_mm512_maskz_loadu_epi8(FirstBytes(chars), in)));
    const __m512i pairs = _mm512_maddubs_epi16(values, _mm512_set1_epi32(0x01400140));
    const __m512i groups = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00011000));
    const __m512i order = _mm512_broadcast_i32x4(_mm_setr_epi8(1, 2, 6, 0, 4, 5, 9, 10, 14, 8, 12, 13, -1, -1, -1, -1));
    const __m512i lanes = _mm512_shuffle_epi8(groups, order);
    const __m512i le =
        _mm512_permutexvar_epi32(_mm512_setr_epi32(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15, 15, 15, 15), lanes);
    const __mmask32 counted = FirstUnits(units);
    if ((_mm512_cmpeq_epi16_mask(le, _mm512_setzero_si512()) & counted) != 0) return false;
    _mm512_mask_storeu_epi16(out, counted, le);
    return true;
}

}  // namespace wrenfold::bulk_utf7
