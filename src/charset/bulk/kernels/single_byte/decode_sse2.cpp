#include <emmintrin.h>

#include "charset/bulk/kernel_support.h"
#include "charset/bulk/kernels.h"

namespace wrenfold::bulk_kernels {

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
        Store128(out, a);
        Store128(out + 16, b);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero))) != 0) break;
        in += 16;
        out += 32;
    }
    return {in, out};
}

WRENFOLD_TARGET_SSE2 TAdvance Utf16ToSingleByteSse2(const TInverseTable& inverse, const std::uint8_t* in,
                                                    const std::uint8_t* inEnd, std::uint8_t* out,
                                                    std::uint8_t* outEnd) {
    const __m128i found = _mm_set1_epi16(TInverseTable::kFound);
    const __m128i low = _mm_set1_epi16(0xFF);
    auto entry = [&](std::size_t k) { return inverse.Entry(static_cast<char16_t>(Load16(in + 2 * k))); };
    while (Left(in, inEnd) >= 32 && Left(out, outEnd) >= 16) {
        // Sixteen entries gathered into two vectors; one test that all are
        // found.
        __m128i a = _mm_cvtsi32_si128(entry(0));
        __m128i b = _mm_cvtsi32_si128(entry(8));
        a = _mm_insert_epi16(a, entry(1), 1);
        b = _mm_insert_epi16(b, entry(9), 1);
        a = _mm_insert_epi16(a, entry(2), 2);
        b = _mm_insert_epi16(b, entry(10), 2);
        a = _mm_insert_epi16(a, entry(3), 3);
        b = _mm_insert_epi16(b, entry(11), 3);
        a = _mm_insert_epi16(a, entry(4), 4);
        b = _mm_insert_epi16(b, entry(12), 4);
        a = _mm_insert_epi16(a, entry(5), 5);
        b = _mm_insert_epi16(b, entry(13), 5);
        a = _mm_insert_epi16(a, entry(6), 6);
        b = _mm_insert_epi16(b, entry(14), 6);
        a = _mm_insert_epi16(a, entry(7), 7);
        b = _mm_insert_epi16(b, entry(15), 7);
        const __m128i both = _mm_and_si128(_mm_and_si128(a, b), found);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(both, found)) != 0xFFFF) break;
        Store128(out, _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
        in += 32;
        out += 16;
    }
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
