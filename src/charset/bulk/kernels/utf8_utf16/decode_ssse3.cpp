#include <emmintrin.h>
#include <tmmintrin.h>

#include "charset/bulk/kernels/kernel_support.h"
#include "charset/bulk/kernels/utf8_utf16/shuffle_tables.h"
#include "charset/bulk/kernels/utf8_utf16/utf8_utf16.h"
#include "cpu/simd_sse2.h"

namespace wrenfold::bulk_kernels {

using cpu::TSse2;

namespace {

// The units of 16 positions, each read as the lead of its sequence (ASCII,
// two or three bytes), from the bytes at, one after and two after: their
// low and high bytes, worked out a byte a lane.
struct TUnitBytes {
    __m128i Low;
    __m128i High;
};

WRENFOLD_TARGET_SSE2 inline TUnitBytes UnitsAt(__m128i b0, __m128i b1, __m128i b2) {
    // The 16-bit shifts move bits across bytes; each mask keeps only the
    // bits that stayed in their own byte.
    const __m128i low6 = _mm_set1_epi8(0x3F);
    const __m128i top2 = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i low2 = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(b0, 6), top2), _mm_and_si128(b1, low6));
    const __m128i high2 = _mm_and_si128(_mm_srli_epi16(b0, 2), _mm_set1_epi8(0x07));
    const __m128i low3 = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(b1, 6), top2), _mm_and_si128(b2, low6));
    const __m128i high3 = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(b0, 4), _mm_set1_epi8(static_cast<char>(0xF0))),
                                       _mm_and_si128(_mm_srli_epi16(b1, 2), _mm_set1_epi8(0x0F)));
    const __m128i ascii = _mm_cmpgt_epi8(b0, _mm_set1_epi8(-1));
    const __m128i lead3 = _mm_andnot_si128(ascii, _mm_cmpgt_epi8(b0, _mm_set1_epi8(-33)));
    return {TSse2::Select(b0, ascii, TSse2::Select(low3, lead3, low2)),
            _mm_andnot_si128(ascii, TSse2::Select(high3, lead3, high2))};
}

// Bit i set where bit `bit` of byte i of the block is.
template <int Bit>
WRENFOLD_TARGET_SSE2 inline std::uint32_t BitMask(__m128i block) {
    if constexpr (Bit == 7) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(block));
    } else {
        // Within each byte, bit `Bit` moves up to bit 7.
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_slli_epi16(block, 7 - Bit)));
    }
}

}  // namespace

// Blocks of 16 bytes in which every sequence is well formed: a lead of two
// (C2..DF) or three (E0..EF, not overlong) bytes followed by continuation
// bytes (80..BF), continuation bytes nowhere else. There the reads of
// DecodeUtf8Unit are exactly those sequences. A sequence that the block's end
// cuts is read whole, from the two bytes after the block, which the next
// block then passes over.
WRENFOLD_TARGET_SSSE3 TAdvance Utf8ToUtf16Ssse3(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                                                std::uint8_t* outEnd) {
    std::uint32_t carried = 0;  // continuation bytes at the block's start, of the last block's sequence
    while (Left(in, inEnd) >= 18 && Left(out, outEnd) >= 32) {
        const __m128i b0 = TSse2::Load(in);
        const std::uint32_t high = BitMask<7>(b0);
        const __m128i b2 = TSse2::Load(in + 2);
        const std::uint32_t bit6 = BitMask<6>(b0);
        const std::uint32_t bit5 = BitMask<5>(b0);
        // Bytes 16 and 17 are bytes 14 and 15 of b2.
        const std::uint32_t high2 = BitMask<7>(b2) >> 14;
        const std::uint32_t bit6_2 = BitMask<6>(b2) >> 14;
        const std::uint32_t bit5_2 = BitMask<5>(b2) >> 14;
        const std::uint32_t cont = (high & ~bit6) | ((high2 & ~bit6_2) << 16);
        const std::uint32_t lead = high & bit6;
        const std::uint32_t lead3 = lead & bit5;
        const std::uint32_t noLead = BitMask<4>(b0) & lead3;  // F0..FF
        const std::uint32_t overlong2 = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(
            _mm_and_si128(b0, _mm_set1_epi8(static_cast<char>(0xFE))), _mm_set1_epi8(static_cast<char>(0xC0)))));
        // E0 followed by 80..9F gives a unit below U+0800.
        const std::uint32_t e0 =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b0, _mm_set1_epi8(static_cast<char>(0xE0)))));
        const std::uint32_t nextBit5 = (bit5 >> 1) | (bit5_2 << 15);
        const std::uint32_t expected = (lead << 1) | (lead3 << 2) | carried;
        if ((noLead | overlong2 | (e0 & ~nextBit5)) != 0 || ((cont ^ expected) & 0xFFFF) != 0 ||
            (expected & ~cont) != 0) {
            break;
        }
        const __m128i b1 = TSse2::Load(in + 1);
        const std::uint32_t starts = ~cont & 0xFFFF;
        const TUnitBytes units = UnitsAt(b0, b1, b2);
        out = WriteShuffled(out, _mm_unpacklo_epi8(units.Low, units.High), kPickUnits[starts & 0xFF]);
        out = WriteShuffled(out, _mm_unpackhi_epi8(units.Low, units.High), kPickUnits[starts >> 8]);
        carried = expected >> 16;
        in += 16;
    }
    // Past the continuation bytes of a sequence already read.
    return {in + (carried == 0 ? 0 : carried == 1 ? 1 : 2), out};
}

}  // namespace wrenfold::bulk_kernels
