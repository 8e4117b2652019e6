#include "charset/bulk/kernels.h"

#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstring>

#include "charset/bulk/target.h"

namespace wrenfold::bulk_kernels {

namespace {

inline std::uint16_t Load16(const std::uint8_t* at) {
    std::uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
}
inline std::uint64_t Load64(const std::uint8_t* at) {
    std::uint64_t value;
    std::memcpy(&value, at, 8);
    return value;
}
inline void Store16(std::uint8_t* at, std::uint32_t value) {
    const auto v = static_cast<std::uint16_t>(value);
    std::memcpy(at, &v, 2);
}
inline void Store64(std::uint8_t* at, std::uint64_t value) { std::memcpy(at, &value, 8); }

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

inline std::size_t Left(const std::uint8_t* at, const std::uint8_t* end) { return static_cast<std::size_t>(end - at); }

// Eight bytes as four UTF-16LE units each, into 16 bytes.
inline void WidenWord(std::uint64_t word, std::uint8_t* out) {
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    for (int k = 0; k < 4; ++k) {
        lo |= ((word >> (8 * k)) & 0xFF) << (16 * k);
        hi |= ((word >> (8 * (k + 4))) & 0xFF) << (16 * k);
    }
    Store64(out, lo);
    Store64(out + 8, hi);
}

}  // namespace

TDecodeTable MakeDecodeTable(const TCodeTable& table) {
    TDecodeTable marked{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        marked.Marked[byte] = table[byte] == 0 ? kNoCharacter : table[byte];
    }
    marked.Units = table;
    return marked;
}

namespace {

// One block of 16 bytes through the table; false where a byte has no
// character.
inline bool TableBlock16(const TDecodeTable& table, const std::uint8_t* in, std::uint8_t* out) {
    std::uint32_t marks = 0;
    for (std::size_t k = 0; k < 16; ++k) {
        const std::uint32_t entry = table.Marked[in[k]];
        marks |= entry;
        Store16(out + 2 * k, entry);
    }
    return (marks & kNoCharacter) == 0;
}

// One block of 8 units through the inverse table; false where a unit is
// not in it.
inline bool InverseBlock8(const TInverseTable& inverse, const std::uint8_t* in, std::uint8_t* out) {
    std::uint32_t found = TInverseTable::kFound;
    for (std::size_t k = 0; k < 8; ++k) {
        const std::uint16_t entry = inverse.Entry(static_cast<char16_t>(Load16(in + 2 * k)));
        found &= entry;
        out[k] = static_cast<std::uint8_t>(entry);
    }
    return found != 0;
}

// Eight units of which some are at or above U+0800, at most 24 bytes; a
// unit is stored as four bytes, of which the next unit overwrites what is
// not its own.
inline std::uint8_t* Utf8Block8(const std::uint8_t* in, std::uint8_t* out) {
    for (std::size_t k = 0; k < 8; ++k) {
        const std::uint32_t unit = Load16(in + 2 * k);
        const std::uint32_t two = (0xC0 | (unit >> 6)) | ((0x80 | (unit & 0x3F)) << 8);
        const std::uint32_t three =
            (0xE0 | (unit >> 12)) | ((0x80 | ((unit >> 6) & 0x3F)) << 8) | ((0x80 | (unit & 0x3F)) << 16);
        const std::uint32_t word = unit < 0x80 ? unit : unit < 0x800 ? two : three;
        std::memcpy(out, &word, 4);
        out += 1 + static_cast<std::size_t>(unit >= 0x80) + static_cast<std::size_t>(unit >= 0x800);
    }
    return out;
}

}  // namespace

TAdvance SingleByteToUtf16Scalar(const TDecodeTable& table, const std::uint8_t* in, const std::uint8_t* inEnd,
                                 std::uint8_t* out, std::uint8_t* outEnd) {
    while (Left(in, inEnd) >= 16 && Left(out, outEnd) >= 32) {
        if (!TableBlock16(table, in, out)) break;
        in += 16;
        out += 32;
    }
    return {in, out};
}

TAdvance Utf16ToSingleByteScalar(const TInverseTable& inverse, const std::uint8_t* in, const std::uint8_t* inEnd,
                                 std::uint8_t* out, std::uint8_t* outEnd) {
    while (Left(in, inEnd) >= 16 && Left(out, outEnd) >= 8) {
        if (!InverseBlock8(inverse, in, out)) break;
        in += 16;
        out += 8;
    }
    return {in, out};
}

TAdvance Utf16ToUtf8Scalar(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd) {
    // Eight units give at most 24 bytes; a three-byte unit is stored as four.
    while (Left(in, inEnd) >= 16 && Left(out, outEnd) >= 25) {
        const std::uint64_t a = Load64(in);
        const std::uint64_t b = Load64(in + 8);
        std::uint64_t any = a | b;
        any |= any >> 32;
        any |= any >> 16;
        const auto bits = static_cast<std::uint16_t>(any);
        if (bits < 0x80) {
            std::uint64_t bytes = 0;
            for (int k = 0; k < 4; ++k) {
                bytes |= ((a >> (16 * k)) & 0xFF) << (8 * k);
                bytes |= ((b >> (16 * k)) & 0xFF) << (8 * (k + 4));
            }
            Store64(out, bytes);
            out += 8;
        } else if (bits < 0x800) {
            // One or two bytes a unit: both written, the second overwritten
            // by the next unit where there is only one.
            for (std::size_t k = 0; k < 8; ++k) {
                const std::uint32_t unit = Load16(in + 2 * k);
                const std::uint32_t two = (0xC0 | (unit >> 6)) | ((0x80 | (unit & 0x3F)) << 8);
                const bool wide = unit >= 0x80;
                Store16(out, wide ? two : unit);
                out += 1 + static_cast<std::size_t>(wide);
            }
        } else {
            out = Utf8Block8(in, out);
        }
        in += 16;
    }
    return {in, out};
}

// --- The vector forms ---------------------------------------------------------

namespace {

WRENFOLD_TARGET_SSE2 inline __m128i Load128(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
WRENFOLD_TARGET_SSE2 inline void Store128(std::uint8_t* at, __m128i value) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value);
}
// Lanes of `mask` where `on` is set, of `off` elsewhere.
WRENFOLD_TARGET_SSE2 inline __m128i Select(__m128i on, __m128i mask, __m128i off) {
    return _mm_or_si128(_mm_and_si128(mask, on), _mm_andnot_si128(mask, off));
}

}  // namespace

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

namespace {

// PSHUFB controls that write eight units below U+0800 as UTF-8 from lanes
// of (lead or ASCII byte, continuation byte): indexed by the units that take
// two bytes, one bit each.
struct TShuffle {
    alignas(16) std::uint8_t Control[16];
    std::uint8_t Length;
};

constexpr std::array<TShuffle, 256> kTwoByteShuffles = [] {
    std::array<TShuffle, 256> shuffles{};
    for (std::size_t mask = 0; mask < 256; ++mask) {
        TShuffle& s = shuffles[mask];
        std::size_t n = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            s.Control[n++] = static_cast<std::uint8_t>(2 * k);
            if ((mask >> k) & 1) s.Control[n++] = static_cast<std::uint8_t>(2 * k + 1);
        }
        s.Length = static_cast<std::uint8_t>(n);
        while (n < 16) s.Control[n++] = 0x80;
    }
    return shuffles;
}();

// The same for four units of one to three bytes, from lanes of four bytes
// (lead or ASCII, two continuations, 0): indexed by the units at or above
// U+0080 (low four bits) and at or above U+0800 (high four bits).
constexpr std::array<TShuffle, 256> kThreeByteShuffles = [] {
    std::array<TShuffle, 256> shuffles{};
    for (std::size_t index = 0; index < 256; ++index) {
        TShuffle& s = shuffles[index];
        std::size_t n = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t length = 1 + ((index >> k) & 1) + ((index >> (k + 4)) & 1);
            for (std::size_t b = 0; b < length; ++b) s.Control[n++] = static_cast<std::uint8_t>(4 * k + b);
        }
        s.Length = static_cast<std::uint8_t>(n);
        while (n < 16) s.Control[n++] = 0x80;
    }
    return shuffles;
}();

WRENFOLD_TARGET_SSSE3 inline std::uint8_t* WriteShuffled(std::uint8_t* out, __m128i bytes, const TShuffle& shuffle) {
    Store128(out, _mm_shuffle_epi8(bytes, _mm_load_si128(reinterpret_cast<const __m128i*>(shuffle.Control))));
    return out + shuffle.Length;
}

}  // namespace

WRENFOLD_TARGET_SSSE3 TAdvance Utf16ToUtf8Ssse3(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                                                std::uint8_t* outEnd) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i above7F = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i above7FF = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i low6 = _mm_set1_epi16(0x3F);
    const __m128i cont = _mm_set1_epi16(0x80);
    // Eight units give at most 24 bytes, stored 16 at a time.
    while (Left(in, inEnd) >= 16 && Left(out, outEnd) >= 32) {
        const __m128i u = Load128(in);
        in += 16;
        const __m128i one = _mm_cmpeq_epi16(_mm_and_si128(u, above7F), zero);
        const auto oneMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(one, one))) & 0xFFu;
        const __m128i upTo2 = _mm_cmpeq_epi16(_mm_and_si128(u, above7FF), zero);
        const auto upTo2Mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(upTo2, upTo2))) & 0xFFu;
        // The last six bits as a continuation byte; the lead of two bytes.
        const __m128i tail = _mm_or_si128(_mm_and_si128(u, low6), cont);
        const __m128i lead2 = _mm_or_si128(_mm_srli_epi16(u, 6), _mm_set1_epi16(0xC0));
        if (upTo2Mask == 0xFF) {
            const __m128i lanes = _mm_or_si128(Select(u, one, lead2), _mm_slli_epi16(tail, 8));
            out = WriteShuffled(out, lanes, kTwoByteShuffles[~oneMask & 0xFFu]);
            continue;
        }
        const __m128i lead3 = _mm_or_si128(_mm_srli_epi16(u, 12), _mm_set1_epi16(0xE0));
        const __m128i middle = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(u, 6), low6), cont);
        const __m128i first = Select(u, one, Select(lead2, upTo2, lead3));
        const __m128i second = Select(tail, upTo2, middle);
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

namespace {

// PSHUFB controls that keep the 16-bit lanes of a mask's bits, in order.
constexpr std::array<TShuffle, 256> kPickLanes = [] {
    std::array<TShuffle, 256> shuffles{};
    for (std::size_t mask = 0; mask < 256; ++mask) {
        TShuffle& s = shuffles[mask];
        std::size_t n = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            if (((mask >> k) & 1) == 0) continue;
            s.Control[n++] = static_cast<std::uint8_t>(2 * k);
            s.Control[n++] = static_cast<std::uint8_t>(2 * k + 1);
        }
        s.Length = static_cast<std::uint8_t>(n);
        while (n < 16) s.Control[n++] = 0x80;
    }
    return shuffles;
}();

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
    return {Select(b0, ascii, Select(low3, lead3, low2)), _mm_andnot_si128(ascii, Select(high3, lead3, high2))};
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
// DecodeUtf8 are exactly those sequences. A sequence that the block's end
// cuts is read whole, from the two bytes after the block, which the next
// block then passes over.
WRENFOLD_TARGET_SSSE3 TAdvance Utf8ToUtf16Ssse3(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                                                std::uint8_t* outEnd) {
    std::uint32_t carried = 0;  // continuation bytes at the block's start, of the last block's sequence
    while (Left(in, inEnd) >= 18 && Left(out, outEnd) >= 32) {
        const __m128i b0 = Load128(in);
        const std::uint32_t high = BitMask<7>(b0);
        const __m128i b2 = Load128(in + 2);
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
        const __m128i b1 = Load128(in + 1);
        const std::uint32_t starts = ~cont & 0xFFFF;
        const TUnitBytes units = UnitsAt(b0, b1, b2);
        out = WriteShuffled(out, _mm_unpacklo_epi8(units.Low, units.High), kPickLanes[starts & 0xFF]);
        out = WriteShuffled(out, _mm_unpackhi_epi8(units.Low, units.High), kPickLanes[starts >> 8]);
        carried = expected >> 16;
        in += 16;
    }
    // Past the continuation bytes of a sequence already read.
    return {in + (carried == 0 ? 0 : carried == 1 ? 1 : 2), out};
}

TAdvance Utf8ToUtf16Scalar(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd) {
    // Up to 16 reads a round, each of at most three bytes and one unit.
    while (Left(in, inEnd) >= 48 && Left(out, outEnd) >= 32) {
        const std::uint64_t a = Load64(in);
        const std::uint64_t b = Load64(in + 8);
        if (((a | b) & kHighBits) == 0) {
            WidenWord(a, out);
            WidenWord(b, out + 16);
            in += 16;
            out += 32;
            continue;
        }
        for (int k = 0; k < 16; ++k) {
            const std::uint32_t lead = in[0];
            if (lead < 0x80) {
                Store16(out, lead);
                in += 1;
            } else if (lead - 0xC2 < 0x1E) {
                // C2..DF: never overlong.
                Store16(out, ((lead & 0x1F) << 6) | (in[1] & 0x3F));
                in += 2;
            } else if ((lead & 0xF0) == 0xE0) {
                const std::uint32_t unit = ((lead & 0x0F) << 12) | ((in[1] & 0x3Fu) << 6) | (in[2] & 0x3Fu);
                if (unit < 0x800) return {in, out};
                Store16(out, unit);
                in += 3;
            } else {
                return {in, out};
            }
            out += 2;
        }
    }
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
