#include <immintrin.h>

#include "charset/bulk/kernels/kernel_support.h"
#include "charset/bulk/kernels/utf8_utf16/shuffle_tables.h"
#include "charset/bulk/kernels/utf8_utf16/utf8_utf16.h"
#include "cpu/simd_avx2.h"

namespace wrenfold::bulk_kernels {

namespace {

using W = cpu::TAvx2;

}  // namespace

// Blocks of 32 bytes in which every sequence is well formed, as in the
// SSSE3 form, whose unit arithmetic this one does for twice the bytes; a
// sequence that the block's end cuts is read whole from the two bytes after
// it.
WRENFOLD_TARGET_AVX2 TAdvance Utf8ToUtf16Avx2(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                                              std::uint8_t* outEnd) {
    std::uint64_t carried = 0;  // continuation bytes at the block's start, of the last block's sequence
    while (Left(in, inEnd) >= 34 && Left(out, outEnd) >= 64) {
        const __m256i b0 = W::Load(in);
        const std::uint64_t high = W::Mask(b0);
        if ((high | carried) == 0) {
            W::Store(out, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(b0)));
            W::Store(out + 32, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(b0, 1)));
            in += 32;
            out += 64;
            continue;
        }
        const __m256i b1 = W::Load(in + 1);
        const __m256i b2 = W::Load(in + 2);
        const __m256i isCont = _mm256_cmpgt_epi8(W::Bytes(0xC0), b0);  // signed: 80..BF
        const std::uint64_t cont = W::Mask(isCont);
        const __m256i isLead3 = _mm256_cmpeq_epi8(_mm256_and_si256(b0, W::Bytes(0xF0)), W::Bytes(0xE0));
        const __m256i isLead2 = W::AtMost(_mm256_sub_epi8(b0, W::Bytes(0xC2)), 0x1D);
        const std::uint64_t lead3 = W::Mask(isLead3);
        const std::uint64_t lead = W::Mask(isLead2) | lead3;
        // E0 followed by 80..9F gives a unit below U+0800.
        const std::uint64_t overlong =
            W::Mask(_mm256_and_si256(_mm256_cmpeq_epi8(b0, W::Bytes(0xE0)), W::AtMost(b1, 0x9F)));
        const std::uint64_t expected = (lead << 1) | (lead3 << 2) | carried;
        // Bytes 32 and 33 are bytes 30 and 31 of b2.
        const std::uint64_t contAfter = W::Mask(_mm256_cmpgt_epi8(W::Bytes(0xC0), b2)) >> 30;
        const std::uint64_t after = expected >> 32;
        if (((high & ~(cont | lead)) | overlong | ((cont ^ expected) & 0xFFFFFFFFu) | (after & ~contAfter)) != 0) {
            break;
        }
        // Each position's unit, read as the lead of a sequence, as low and
        // high bytes; the 16-bit shifts move bits across bytes, and each
        // mask keeps only those that stayed in their own byte.
        const __m256i low6 = W::Bytes(0x3F);
        const __m256i top2 = W::Bytes(0xC0);
        const __m256i low2 =
            _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(b0, 6), top2), _mm256_and_si256(b1, low6));
        const __m256i high2 = _mm256_and_si256(_mm256_srli_epi16(b0, 2), W::Bytes(0x07));
        const __m256i low3 =
            _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(b1, 6), top2), _mm256_and_si256(b2, low6));
        const __m256i high3 = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(b0, 4), W::Bytes(0xF0)),
                                              _mm256_and_si256(_mm256_srli_epi16(b1, 2), W::Bytes(0x0F)));
        const __m256i ascii = _mm256_cmpgt_epi8(b0, W::Bytes(-1));
        const __m256i lows = W::Select(b0, ascii, W::Select(low3, isLead3, low2));
        const __m256i highs = _mm256_andnot_si256(ascii, W::Select(high3, isLead3, high2));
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

}  // namespace wrenfold::bulk_kernels
