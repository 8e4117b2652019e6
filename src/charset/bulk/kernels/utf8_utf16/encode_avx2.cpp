#include <immintrin.h>

#include "charset/bulk/kernels/kernel_support.h"
#include "charset/bulk/kernels/utf8_utf16/shuffle_tables.h"
#include "charset/bulk/kernels/utf8_utf16/utf8_utf16.h"
#include "cpu/simd_avx2.h"

namespace wrenfold::bulk_kernels {

namespace {

using W = cpu::TAvx2;

// Eight units as UTF-8, from the lanes the caller worked out: at most 24
// bytes, stored 16 at a time.
WRENFOLD_TARGET_AVX2 inline std::uint8_t* WriteEight(std::uint8_t* out, __m128i u, __m128i one, __m128i upTo2) {
    const __m128i low6 = _mm_set1_epi16(0x3F);
    const __m128i cont = _mm_set1_epi16(0x80);
    const auto oneMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(one, one))) & 0xFFu;
    const auto upTo2Mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(upTo2, upTo2))) & 0xFFu;
    // The last six bits as a continuation byte; the lead of two bytes.
    const __m128i tail = _mm_or_si128(_mm_and_si128(u, low6), cont);
    const __m128i lead2 = _mm_or_si128(_mm_srli_epi16(u, 6), _mm_set1_epi16(0xC0));
    if (upTo2Mask == 0xFF) {
        const __m128i lanes = _mm_or_si128(_mm_blendv_epi8(lead2, u, one), _mm_slli_epi16(tail, 8));
        return WriteShuffled(out, lanes, kTwoByteShuffles[~oneMask & 0xFFu]);
    }
    const __m128i lead3 = _mm_or_si128(_mm_srli_epi16(u, 12), _mm_set1_epi16(0xE0));
    const __m128i middle = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(u, 6), low6), cont);
    const __m128i firstByte = _mm_blendv_epi8(_mm_blendv_epi8(lead3, lead2, upTo2), u, one);
    const __m128i secondByte = _mm_blendv_epi8(middle, tail, upTo2);
    const __m128i pairs = _mm_or_si128(firstByte, _mm_slli_epi16(secondByte, 8));
    // The third byte, where there is one, is the tail.
    const unsigned index = (~oneMask & 0xFFu) | ((~upTo2Mask & 0xFFu) << 8);
    out =
        WriteShuffled(out, _mm_unpacklo_epi16(pairs, tail), kThreeByteShuffles[(index & 0x0F) | ((index >> 4) & 0xF0)]);
    return WriteShuffled(out, _mm_unpackhi_epi16(pairs, tail),
                         kThreeByteShuffles[((index >> 4) & 0x0F) | ((index >> 8) & 0xF0)]);
}

}  // namespace

// Blocks of 16 units, every one encodable (surrogate halves one by one):
// the tests of the SSSE3 form for twice the units, a block of ASCII packed
// at once.
WRENFOLD_TARGET_AVX2 TAdvance Utf16ToUtf8Avx2(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                                              std::uint8_t* outEnd) {
    const __m256i zero = _mm256_setzero_si256();
    while (Left(in, inEnd) >= 32 && Left(out, outEnd) >= 64) {
        const __m256i u = W::Load(in);
        in += 32;
        const __m256i one =
            _mm256_cmpeq_epi16(_mm256_and_si256(u, _mm256_set1_epi16(static_cast<short>(0xFF80))), zero);
        if (W::Mask(one) == 0xFFFFFFFFu) {
            const __m256i packed = _mm256_packus_epi16(u, u);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                             _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
            out += 16;
            continue;
        }
        const __m256i upTo2 =
            _mm256_cmpeq_epi16(_mm256_and_si256(u, _mm256_set1_epi16(static_cast<short>(0xF800))), zero);
        out = WriteEight(out, _mm256_castsi256_si128(u), _mm256_castsi256_si128(one), _mm256_castsi256_si128(upTo2));
        out = WriteEight(out, _mm256_extracti128_si256(u, 1), _mm256_extracti128_si256(one, 1),
                         _mm256_extracti128_si256(upTo2, 1));
    }
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
