#include "charset/bulk/kernels/kernel_support.h"
#include "charset/bulk/kernels/single_byte/single_byte.h"
#include "cpu/simd_sse2.h"

namespace wrenfold::bulk_kernels {

using cpu::TSse2;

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
        TSse2::Store(out, _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
        in += 32;
        out += 16;
    }
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
