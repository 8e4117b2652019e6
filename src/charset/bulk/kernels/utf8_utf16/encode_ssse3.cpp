#include <emmintrin.h>
#include <tmmintrin.h>

#include "charset/bulk/kernels/kernel_support.h"
#include "charset/bulk/kernels/utf8_utf16/shuffle_tables.h"
#include "charset/bulk/kernels/utf8_utf16/utf8_utf16.h"
#include "cpu/simd_sse2.h"

namespace wrenfold::bulk_kernels {

using cpu::TSse2;

WRENFOLD_TARGET_SSSE3 TAdvance Utf16ToUtf8Ssse3(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                                                std::uint8_t* outEnd) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i above7F = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i above7FF = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i low6 = _mm_set1_epi16(0x3F);
    const __m128i cont = _mm_set1_epi16(0x80);
    // Eight units give at most 24 bytes, stored 16 at a time.
    while (Left(in, inEnd) >= 16 && Left(out, outEnd) >= 32) {
        const __m128i u = TSse2::Load(in);
        in += 16;
        const __m128i one = _mm_cmpeq_epi16(_mm_and_si128(u, above7F), zero);
        const auto oneMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(one, one))) & 0xFFu;
        const __m128i upTo2 = _mm_cmpeq_epi16(_mm_and_si128(u, above7FF), zero);
        const auto upTo2Mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(upTo2, upTo2))) & 0xFFu;
        // The last six bits as a continuation byte; the lead of two bytes.
        const __m128i tail = _mm_or_si128(_mm_and_si128(u, low6), cont);
        const __m128i lead2 = _mm_or_si128(_mm_srli_epi16(u, 6), _mm_set1_epi16(0xC0));
        if (upTo2Mask == 0xFF) {
            const __m128i lanes = _mm_or_si128(TSse2::Select(u, one, lead2), _mm_slli_epi16(tail, 8));
            out = WriteShuffled(out, lanes, kTwoByteShuffles[~oneMask & 0xFFu]);
            continue;
        }
        const __m128i lead3 = _mm_or_si128(_mm_srli_epi16(u, 12), _mm_set1_epi16(0xE0));
        const __m128i middle = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(u, 6), low6), cont);
        const __m128i first = TSse2::Select(u, one, TSse2::Select(lead2, upTo2, lead3));
        const __m128i second = TSse2::Select(tail, upTo2, middle);
        const __m128i pairs = _mm_or_si128(first, _mm_slli_epi16(second, 8));
        // The third byte, where there is one, is the tail.
        const unsigned index = (~oneMask & 0xFFu) | ((~upTo2Mask & 0xFFu) << 8);
        out = WriteShuffled(out, _mm_unpacklo_epi16(pairs, tail),
                            kThreeByteShuffles[(index & 0x0F) | ((index >> 4) & 0xF0)]);
        out = WriteShuffled(out, _mm_unpackhi_epi16(pairs, tail),
                            kThreeByteShuffles[((index >> 4) & 0x0F) | ((index >> 8) & 0xF0)]);
    }
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
