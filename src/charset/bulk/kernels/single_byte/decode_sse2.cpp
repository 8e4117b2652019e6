#include "charset/bulk/kernels/kernel_support.h"
#include "charset/bulk/kernels/single_byte/single_byte.h"
#include "cpu/simd_sse2.h"

namespace wrenfold::bulk_kernels {

using cpu::TSse2;

WRENFOLD_TARGET_SSE2 TAdvance SingleByteToUtf16Sse2(const TDecodeTable& table, const std::uint8_t* in,
                                                    const std::uint8_t* inEnd, std::uint8_t* out,
                                                    std::uint8_t* outEnd) {
    const __m128i zero = _mm_setzero_si128();
    const std::uint16_t* units = table.Units.data();
    while (Left(in, inEnd) >= 16 && Left(out, outEnd) >= 32) {
        // Eight units gathered into a vector at a time, the bytes taken from
        // a word each (loads are what limits this loop); one test for a
        // unit 0 (no character) in the block.
        const std::uint64_t lo = Load64(in);
        const std::uint64_t hi = Load64(in + 8);
        auto at = [&](std::uint64_t word, int k) { return units[(word >> (8 * k)) & 0xFF]; };
        __m128i a = _mm_cvtsi32_si128(at(lo, 0));
        __m128i b = _mm_cvtsi32_si128(at(hi, 0));
        a = _mm_insert_epi16(a, at(lo, 1), 1);
        b = _mm_insert_epi16(b, at(hi, 1), 1);
        a = _mm_insert_epi16(a, at(lo, 2), 2);
        b = _mm_insert_epi16(b, at(hi, 2), 2);
        a = _mm_insert_epi16(a, at(lo, 3), 3);
        b = _mm_insert_epi16(b, at(hi, 3), 3);
        a = _mm_insert_epi16(a, at(lo, 4), 4);
        b = _mm_insert_epi16(b, at(hi, 4), 4);
        a = _mm_insert_epi16(a, at(lo, 5), 5);
        b = _mm_insert_epi16(b, at(hi, 5), 5);
        a = _mm_insert_epi16(a, at(lo, 6), 6);
        b = _mm_insert_epi16(b, at(hi, 6), 6);
        a = _mm_insert_epi16(a, at(lo, 7), 7);
        b = _mm_insert_epi16(b, at(hi, 7), 7);
        TSse2::Store(out, a);
        TSse2::Store(out + 16, b);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero))) != 0) break;
        in += 16;
        out += 32;
    }
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
