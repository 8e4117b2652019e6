#include <immintrin.h>

#include "charset/bulk/kernel_support.h"
#include "charset/bulk/kernels_wide.h"
#include "charset/bulk/target.h"
#include "charset/bulk/shuffle_tables.h"

namespace wrenfold::bulk_kernels {

namespace {

WRENFOLD_TARGET_AVX2 inline __m256i Load256(const std::uint8_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
WRENFOLD_TARGET_AVX2 inline void Store256(std::uint8_t* at, __m256i value) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value);
}
WRENFOLD_TARGET_AVX2 inline __m256i Bytes(int value) { return _mm256_set1_epi8(static_cast<char>(value)); }
WRENFOLD_TARGET_AVX2 inline std::uint32_t Mask(__m256i lanes) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes));
}
// Lanes of `on` where `mask` is set, of `off` elsewhere.
WRENFOLD_TARGET_AVX2 inline __m256i Select(__m256i on, __m256i mask, __m256i off) {
    return _mm256_blendv_epi8(off, on, mask);
}
// Bytes at or below `limit`, unsigned.
WRENFOLD_TARGET_AVX2 inline __m256i AtMost(__m256i bytes, int limit) {
    return _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, Bytes(limit)), bytes);
}

}  // namespace

// Blocks of 32 bytes in which every sequence is well formed, as in the
// SSSE3 form, whose unit arithmetic this one does for twice the bytes; a
// sequence that the block's end cuts is read whole from the two bytes after
// it.
WRENFOLD_TARGET_AVX2 TAdvance Utf8ToUtf16Avx2(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                                              std::uint8_t* outEnd) {
    std::uint64_t carried = 0;  // continuation bytes at the block's start, of the last block's sequence
    while (Left(in, inEnd) >= 34 && Left(out, outEnd) >= 64) {
        const __m256i b0 = Load256(in);
        const std::uint64_t high = Mask(b0);
        if ((high | carried) == 0) {
            Store256(out, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(b0)));
            Store256(out + 32, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(b0, 1)));
            in += 32;
            out += 64;
            continue;
        }
        const __m256i b1 = Load256(in + 1);
        const __m256i b2 = Load256(in + 2);
        const __m256i isCont = _mm256_cmpgt_epi8(Bytes(0xC0), b0);  // signed: 80..BF
        const std::uint64_t cont = Mask(isCont);
        const __m256i isLead3 = _mm256_cmpeq_epi8(_mm256_and_si256(b0, Bytes(0xF0)), Bytes(0xE0));
        const __m256i isLead2 = AtMost(_mm256_sub_epi8(b0, Bytes(0xC2)), 0x1D);
        const std::uint64_t lead3 = Mask(isLead3);
        const std::uint64_t lead = Mask(isLead2) | lead3;
        // E0 followed by 80..9F gives a unit below U+0800.
        const std::uint64_t overlong = Mask(_mm256_and_si256(_mm256_cmpeq_epi8(b0, Bytes(0xE0)), AtMost(b1, 0x9F)));
        const std::uint64_t expected = (lead << 1) | (lead3 << 2) | carried;
        // Bytes 32 and 33 are bytes 30 and 31 of b2.
        const std::uint64_t contAfter = Mask(_mm256_cmpgt_epi8(Bytes(0xC0), b2)) >> 30;
        const std::uint64_t after = expected >> 32;
        if (((high & ~(cont | lead)) | overlong | ((cont ^ expected) & 0xFFFFFFFFu) | (after & ~contAfter)) != 0) {
            break;
        }
        // Each position's unit, read as the lead of a sequence, as low and
        // high bytes; the 16-bit shifts move bits across bytes, and each
        // mask keeps only those that stayed in their own byte.
        const __m256i low6 = Bytes(0x3F);
        const __m256i top2 = Bytes(0xC0);
        const __m256i low2 =
            _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(b0, 6), top2), _mm256_and_si256(b1, low6));
        const __m256i high2 = _mm256_and_si256(_mm256_srli_epi16(b0, 2), Bytes(0x07));
        const __m256i low3 =
            _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(b1, 6), top2), _mm256_and_si256(b2, low6));
        const __m256i high3 = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(b0, 4), Bytes(0xF0)),
                                              _mm256_and_si256(_mm256_srli_epi16(b1, 2), Bytes(0x0F)));
        const __m256i ascii = _mm256_cmpgt_epi8(b0, Bytes(-1));
        const __m256i lows = Select(b0, ascii, Select(low3, isLead3, low2));
        const __m256i highs = _mm256_andnot_si256(ascii, Select(high3, isLead3, high2));
        // Units 0..7 and 16..23, then 8..15 and 24..31.
        const __m256i first = _mm256_unpacklo_epi8(lows, highs);
        const __m256i second = _mm256_unpackhi_epi8(lows, highs);
        const auto starts = static_cast<std::uint32_t>(~cont);
        out = WriteShuffled(out, _mm256_castsi256_si128(first), kPickUnits[starts & 0xFF]);
        out = WriteShuffled(out, _mm256_castsi256_si128(second), kPickUnits[(starts >> 8) & 0xFF]);
        out = WriteShuffled(out, _mm256_extracti128_si256(first, 1), kPickUnits[(starts >> 16) & 0xFF]);
        out = WriteShuffled(out, _mm256_extracti128_si256(second, 1), kPickUnits[starts >> 24]);
        carried = after;
        in += 32;
    }
    // Past the continuation bytes of a sequence already read.
    return {in + (carried == 0 ? 0 : carried == 1 ? 1 : 2), out};
}

namespace {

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
        const __m256i u = Load256(in);
        in += 32;
        const __m256i one =
            _mm256_cmpeq_epi16(_mm256_and_si256(u, _mm256_set1_epi16(static_cast<short>(0xFF80))), zero);
        if (Mask(one) == 0xFFFFFFFFu) {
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
