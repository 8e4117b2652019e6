#include "charset/bulk/utf7_kernels.h"

#include <emmintrin.h>
#include <tmmintrin.h>

#include <algorithm>

#include "encoding/encoding_tables.h"

#include "charset/bulk/target.h"

namespace wrenfold::bulk_utf7 {

namespace {

// The writer's loop is built whole for each of these.
enum class TEncoderForm : std::uint8_t { Scalar, Sse2, Ssse3 };

inline bool IsDirectByte(std::uint8_t byte) { return byte != 0 && byte != '+' && byte < 0x80; }

inline std::uint16_t UnitAt(const std::uint8_t* in, std::size_t i) {
    return static_cast<std::uint16_t>(in[2 * i] | (in[2 * i + 1] << 8));
}

// The units that the writer writes as themselves outside a run.
constexpr std::array<bool, 128> kDirect = [] {
    std::array<bool, 128> direct{};
    for (std::size_t unit = 0; unit < direct.size(); ++unit) {
        direct[unit] = kUtf7AsciiClasses[unit] == TUtf7UnitClass::DirectNoDash ||
                       kUtf7AsciiClasses[unit] == TUtf7UnitClass::DirectWithDash;
    }
    return direct;
}();

inline bool IsDirectUnit(std::uint16_t unit) { return unit < 0x80 && kDirect[unit]; }

}  // namespace

// --- Reading -------------------------------------------------------------------

void TValues::Fill() {
    for (std::size_t byte = 0; byte < Value.size(); ++byte) {
        const bool base64 = IsUtf7Base64Char(static_cast<std::uint8_t>(byte));
        Value[byte] = base64 ? Base64DecodeTable[byte] : 0xFF;
        for (unsigned k = 0; k < 4; ++k) {
            Placed[k][byte] = base64 ? std::uint32_t{Value[byte]} << (18 - 6 * k) : std::uint32_t{1} << (24 + k);
            // A group's 24 bits, bytes g0 g1 g2 from the highest: in a
            // first group the units' bytes 1, 0 and 3, in a second group
            // bytes 2, 5 and 4.
            const std::uint32_t group = Placed[k][byte] & 0xFFFFFF;
            First[k][byte] = base64 ? (group >> 8 | (group & 0xFF) << 24) : std::uint32_t{1} << (16 + k);
            Second[k][byte] = base64 ? (std::uint64_t{group & 0xFF0000} | std::uint64_t{group & 0xFFFF} << 32)
                                     : std::uint64_t{1} << (48 + k);
        }
    }
}

void ClassifyScalar(const std::uint8_t* in, TWindow& window) {
    window.Stop = window.Base64 = window.Dash = 0;
    for (std::size_t i = 0; i < TWindow::kSize; ++i) {
        window.Wide[2 * i] = in[i];
        window.Wide[2 * i + 1] = 0;
        const std::uint64_t bit = std::uint64_t{1} << i;
        if (!IsDirectByte(in[i])) window.Stop |= bit;
        if (IsUtf7Base64Char(in[i])) window.Base64 |= bit;
        if (in[i] == '-') window.Dash |= bit;
    }
}

std::size_t DirectBytesScalar(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    std::size_t i = 0;
    for (; i < count && IsDirectByte(in[i]); ++i) out[i] = in[i];
    return i;
}

std::size_t DirectUnitsScalar(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    std::size_t i = 0;
    for (; i < count && IsDirectByte(in[i]); ++i) {
        out[2 * i] = in[i];
        out[2 * i + 1] = 0;
    }
    return i;
}

namespace {

// All ones in the bytes that lie in [lo, hi].
WRENFOLD_TARGET_SSE2 inline __m128i BytesIn(__m128i bytes, std::uint8_t lo, std::uint8_t hi) {
    // Shifted so that [lo, hi] becomes the lowest signed bytes.
    const __m128i shifted = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - lo)));
    return _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(0x80 + (hi - lo) + 1)), shifted);
}

// Bit i set where byte i of the block is neither "+", 0 nor above 0x7F.
WRENFOLD_TARGET_SSE2 inline unsigned DirectByteMask(__m128i block) {
    // As signed bytes, [1, 0x7F] is "greater than 0".
    const __m128i ascii = _mm_cmpgt_epi8(block, _mm_setzero_si128());
    const __m128i plus = _mm_cmpeq_epi8(block, _mm_set1_epi8('+'));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(plus, ascii)));
}

// For a mask below 0xFFFF: the leading set bits.
inline unsigned LeadingOnes(unsigned mask) { return static_cast<unsigned>(__builtin_ctz(~mask)); }

}  // namespace

namespace {

struct TBlockClasses {
    std::uint64_t Stop, Base64, Dash;
};

// The classes of the 16 bytes at `in`, and the bytes as units to `wide`.
WRENFOLD_TARGET_SSE2 inline TBlockClasses ClassifyBlock(const std::uint8_t* in, std::uint8_t* wide) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(wide), _mm_unpacklo_epi8(block, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(wide + 16), _mm_unpackhi_epi8(block, zero));
    const __m128i plus = _mm_cmpeq_epi8(block, _mm_set1_epi8('+'));
    // Letters, "/" and the digits (0x2F to 0x39), "+".
    const __m128i base64 = _mm_or_si128(
        _mm_or_si128(BytesIn(_mm_or_si128(block, _mm_set1_epi8(0x20)), 'a', 'z'), BytesIn(block, '/', '9')), plus);
    // As signed bytes, [1, 0x7F] is "greater than 0".
    const __m128i direct = _mm_andnot_si128(plus, _mm_cmpgt_epi8(block, zero));
    const __m128i dash = _mm_cmpeq_epi8(block, _mm_set1_epi8('-'));
    return {static_cast<std::uint64_t>(_mm_movemask_epi8(direct) ^ 0xFFFF),
            static_cast<std::uint64_t>(_mm_movemask_epi8(base64)), static_cast<std::uint64_t>(_mm_movemask_epi8(dash))};
}

}  // namespace

WRENFOLD_TARGET_SSE2 void ClassifySse2(const std::uint8_t* in, TWindow& window) {
    const TBlockClasses c0 = ClassifyBlock(in, window.Wide);
    const TBlockClasses c1 = ClassifyBlock(in + 16, window.Wide + 32);
    const TBlockClasses c2 = ClassifyBlock(in + 32, window.Wide + 64);
    const TBlockClasses c3 = ClassifyBlock(in + 48, window.Wide + 96);
    window.Stop = c0.Stop | c1.Stop << 16 | c2.Stop << 32 | c3.Stop << 48;
    window.Base64 = c0.Base64 | c1.Base64 << 16 | c2.Base64 << 32 | c3.Base64 << 48;
    window.Dash = c0.Dash | c1.Dash << 16 | c2.Dash << 32 | c3.Dash << 48;
}

WRENFOLD_TARGET_SSE2 std::size_t DirectBytesSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), block);
        const unsigned mask = DirectByteMask(block);
        if (mask != 0xFFFFu) return i + LeadingOnes(mask);
    }
    return i + DirectBytesScalar(in + i, count - i, out + i);
}

WRENFOLD_TARGET_SSE2 std::size_t DirectUnitsSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(block, zero));
        const unsigned mask = DirectByteMask(block);
        if (mask != 0xFFFFu) return i + LeadingOnes(mask);
    }
    return i + DirectUnitsScalar(in + i, count - i, out + 2 * i);
}

// --- Writing -------------------------------------------------------------------

namespace {

// For the SSSE3 form, the direct bytes (all below 0x80) as a table of
// their low nibbles: bit h of Low[l] is set where byte 16 * h + l is
// direct, and High[h] is bit h alone (0 from 8 on, where no byte is
// direct).
struct TDirectNibbles {
    std::array<std::uint8_t, 16> Low{};
    std::array<std::uint8_t, 16> High{};
};
constexpr TDirectNibbles kDirectNibbles = [] {
    TDirectNibbles nibbles;
    for (std::size_t byte = 0; byte < 0x80; ++byte) {
        if (kDirect[byte]) nibbles.Low[byte & 0x0F] |= static_cast<std::uint8_t>(1u << (byte >> 4));
    }
    for (std::size_t h = 0; h < 8; ++h) nibbles.High[h] = static_cast<std::uint8_t>(1u << h);
    return nibbles;
}();

// 1 for the direct units that close a run with "-", by their byte.
constexpr std::array<std::uint8_t, 128> kWithDash = [] {
    std::array<std::uint8_t, 128> dash{};
    for (std::size_t unit = 0; unit < dash.size(); ++unit) {
        dash[unit] = kUtf7AsciiClasses[unit] == TUtf7UnitClass::DirectWithDash ? 1 : 0;
    }
    return dash;
}();

inline unsigned DirectBlockScalarInline(const std::uint8_t* in, std::uint8_t* out) {
    unsigned mask = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        const std::uint16_t unit = UnitAt(in, i);
        out[i] = static_cast<std::uint8_t>(unit);
        mask |= IsDirectUnit(unit) ? 1u << i : 0u;
    }
    return mask;
}

// A unit above 0xFF saturates to 0xFF or to 0 (above 0x7FFF, as signed),
// neither of them direct.
WRENFOLD_TARGET_SSE2 inline __m128i PackedUnits(const std::uint8_t* in) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
    return _mm_packus_epi16(a, b);
}

WRENFOLD_TARGET_SSE2 inline unsigned DirectBlockSse2Inline(const std::uint8_t* in, std::uint8_t* out) {
    const __m128i packed = PackedUnits(in);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
    const __m128i letters = BytesIn(_mm_or_si128(packed, _mm_set1_epi8(0x20)), 'a', 'z');
    const __m128i digits = BytesIn(packed, '-', ':');   // - . / 0-9 :
    const __m128i parens = BytesIn(packed, '\'', ')');  // ' ( )
    const __m128i tabs = BytesIn(packed, '\t', '\n');
    const __m128i single = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(packed, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(packed, _mm_set1_epi8('?'))),
        _mm_cmpeq_epi8(packed, _mm_set1_epi8('\r')));
    const __m128i direct =
        _mm_or_si128(_mm_or_si128(letters, digits), _mm_or_si128(_mm_or_si128(parens, tabs), single));
    return static_cast<unsigned>(_mm_movemask_epi8(direct));
}

WRENFOLD_TARGET_SSSE3 inline unsigned DirectBlockSsse3Inline(const std::uint8_t* in, std::uint8_t* out) {
    const __m128i packed = PackedUnits(in);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
    // PSHUFB gives 0 for a byte with its top bit set: none of 0x80 to 0xFF
    // is direct.
    const __m128i low =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kDirectNibbles.Low.data())), packed);
    const __m128i high = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kDirectNibbles.High.data())),
                                          _mm_and_si128(_mm_srli_epi16(packed, 4), _mm_set1_epi8(0x0F)));
    const __m128i others = _mm_cmpeq_epi8(_mm_and_si128(low, high), _mm_setzero_si128());
    return static_cast<unsigned>(_mm_movemask_epi8(others)) ^ 0xFFFFu;
}

// The low bytes of the 16 units at `in` to `out`, as the direct text they
// are where they are direct.
template <TEncoderForm Form>
inline void StoreDirect(const std::uint8_t* in, std::uint8_t* out);

WRENFOLD_TARGET_SSE2 inline void StoreDirectSse2(const std::uint8_t* in, std::uint8_t* out) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), PackedUnits(in));
}

// Six units (the first 12 bytes of `units`, UTF-16LE) as 16 base64
// characters: each group of three bytes, high byte of each unit first,
// spread to four 6-bit values and those turned into the characters of the
// base64 alphabet (Base64Alphabet, the standard one) by the ranges of its
// values.
WRENFOLD_TARGET_SSSE3 inline __m128i SixUnitsAsCharsSsse3(__m128i units) {
    // Per 32 bits, the three bytes of a group as b1 b0 b2 b1, where b0 is
    // the high byte of a unit (in UTF-16LE, the byte after it).
    const __m128i order = _mm_setr_epi8(0, 1, 3, 0, 5, 2, 4, 5, 6, 7, 9, 6, 11, 8, 10, 11);
    // What 'A', 'a', '0', '+' and '/' add to the values of their ranges,
    // by the ranges' indexes below.
    const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                          '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    const __m128i bytes = _mm_shuffle_epi8(units, order);
    // The four values of each 32 bits to its four bytes, first lowest.
    const __m128i ac = _mm_mulhi_epu16(_mm_and_si128(bytes, _mm_set1_epi32(0x0FC0FC00)), _mm_set1_epi32(0x04000040));
    const __m128i bd = _mm_mullo_epi16(_mm_and_si128(bytes, _mm_set1_epi32(0x003F03F0)), _mm_set1_epi32(0x01000010));
    const __m128i values = _mm_or_si128(ac, bd);
    // 0 to 25 index 13, 26 to 51 index 0, 52 to 61 index 1 to 10, 62 index
    // 11, 63 index 12.
    __m128i index = _mm_subs_epu8(values, _mm_set1_epi8(51));
    const __m128i upper = _mm_cmpgt_epi8(_mm_set1_epi8(26), values);
    index = _mm_or_si128(index, _mm_and_si128(upper, _mm_set1_epi8(13)));
    return _mm_add_epi8(_mm_shuffle_epi8(offsets, index), values);
}

// Twelve units at `in` (24 bytes, a whole number of groups) as 32 base64
// characters.
WRENFOLD_TARGET_SSSE3 inline void EncodeTwelveUnitsSsse3(const std::uint8_t* in, std::uint8_t* out) {
    for (unsigned k = 0; k < 2; ++k) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12 * k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k), SixUnitsAsCharsSsse3(units));
    }
}

// A run's `count` units at `in` (1 to 18, from a group boundary), with the
// characters of its held bytes as the writer closes the run (the bits
// missing from their group zero): to `out`, 16 bytes for each six units or
// part of them; the characters' count. The units after the run (up to 40
// bytes from `in`) are read and cleared.
WRENFOLD_TARGET_SSSE3 inline unsigned EncodeClosedRunSsse3(const std::uint8_t* in, unsigned count, std::uint8_t* out) {
    // The unit of each byte of six units.
    const __m128i unitOf = _mm_setr_epi8(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6, 6);
    for (unsigned k = 0; 6 * k < count; ++k) {
        const __m128i keep = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(count - 6 * k)), unitOf);
        const __m128i units = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12 * k)), keep);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k), SixUnitsAsCharsSsse3(units));
    }
    // Three units give eight characters, one more four, two more six.
    static constexpr std::uint8_t kTail[] = {0, 4, 6};
    return 8 * (count / 3) + kTail[count % 3];
}

template <TEncoderForm Form>
inline void StoreDirect(const std::uint8_t* in, std::uint8_t* out) {
    if constexpr (Form == TEncoderForm::Scalar) {
        for (std::size_t i = 0; i < 16; ++i) out[i] = in[2 * i];
    } else {
        StoreDirectSse2(in, out);
    }
}

template <TEncoderForm Form>
inline unsigned DirectBlock(const std::uint8_t* in, std::uint8_t* out) {
    if constexpr (Form == TEncoderForm::Ssse3) {
        return DirectBlockSsse3Inline(in, out);
    } else if constexpr (Form == TEncoderForm::Sse2) {
        return DirectBlockSse2Inline(in, out);
    } else {
        return DirectBlockScalarInline(in, out);
    }
}

}  // namespace

unsigned DirectBlockScalar(const std::uint8_t* in, std::uint8_t* out) { return DirectBlockScalarInline(in, out); }
WRENFOLD_TARGET_SSE2 unsigned DirectBlockSse2(const std::uint8_t* in, std::uint8_t* out) {
    return DirectBlockSse2Inline(in, out);
}
WRENFOLD_TARGET_SSSE3 unsigned DirectBlockSsse3(const std::uint8_t* in, std::uint8_t* out) {
    return DirectBlockSsse3Inline(in, out);
}

void TBase64Pairs::Fill() {
    for (std::size_t bits = 0; bits < Pair.size(); ++bits) {
        Pair[bits] = static_cast<std::uint16_t>(static_cast<std::uint8_t>(Base64Alphabet[bits >> 6]) |
                                                static_cast<std::uint8_t>(Base64Alphabet[bits & 0x3F]) << 8);
    }
}

namespace {

// The writer over units in blocks of 16, whose direct units come at once:
// direct text a block at a time, a run that the block closes written at
// once from where it ends, and a longer run a block of units at a time.
template <TEncoderForm Form>
inline TEncoded EncodeUtf16As(TUtf7WriteState& state, const TBase64Pairs& pairs, const std::uint8_t* in,
                              std::size_t units, std::uint8_t* out, std::size_t room) {
    const std::uint8_t* p = in;
    const std::uint8_t* const end = in + 2 * units;
    std::uint8_t* o = out;
    std::uint8_t* const outEnd = out + room;
    // The run's bytes not yet written, as a number of `held` bytes.
    bool inRun = state.InBase64;
    unsigned held = static_cast<unsigned>(state.GroupCount);
    std::uint32_t bits = held == 2 ? (state.Group[0] << 8 | state.Group[1]) : held == 1 ? state.Group[0] : 0;
    // Both builds are for x86, whose words are little-endian, as UTF-16LE.
    auto unitAt = [&](const std::uint8_t* at) {
        std::uint16_t unit;
        std::memcpy(&unit, at, 2);
        return unit;
    };
    // Eight characters for 48 bits, four for 24, through the pairs.
    auto putEight = [&](std::uint64_t all) {
        const std::uint64_t chars =
            std::uint64_t{pairs.Pair[(all >> 36) & 0xFFF]} | std::uint64_t{pairs.Pair[(all >> 24) & 0xFFF]} << 16 |
            std::uint64_t{pairs.Pair[(all >> 12) & 0xFFF]} << 32 | std::uint64_t{pairs.Pair[all & 0xFFF]} << 48;
        std::memcpy(o, &chars, 8);
        o += 8;
    };
    auto fourOf = [&](std::uint32_t all) {
        return std::uint32_t{pairs.Pair[(all >> 12) & 0xFFF]} | std::uint32_t{pairs.Pair[all & 0xFFF]} << 16;
    };

    constexpr unsigned kBlock = 16;
    // A block's units, and those that its direct text is reloaded from
    // (from any of its places, a block's width); the most that one turn
    // writes: six bytes a unit, and the slack of the stores past it.
    constexpr std::ptrdiff_t kBlockInput = 4 * kBlock + 4;
    constexpr std::ptrdiff_t kBlockRoom = kBlock * kUtf7MaxUnitLength + 16;
    // The run's `count` units at `u`, from a group boundary: its whole
    // groups, then its last one or two units with the closing characters,
    // at once ("A" for the zero bits of two held bytes), and "-" where the
    // direct unit after it needs it.
    auto closedRun = [&](const std::uint8_t* u, unsigned count) {
        for (; count >= 3; count -= 3, u += 6) {
            putEight(std::uint64_t{unitAt(u)} << 32 | std::uint64_t{unitAt(u + 2)} << 16 | unitAt(u + 4));
        }
        // The units past the run are read only to be cleared.
        static constexpr std::uint64_t kLast[] = {0, 0xFFFF00000000u, 0xFFFFFFFF0000u};
        const std::uint64_t last = (std::uint64_t{unitAt(u)} << 32 | std::uint64_t{unitAt(u + 2)} << 16) & kLast[count];
        std::uint8_t* const closing = o;
        putEight(last);
        o = closing + (count == 0 ? 0 : 2 + 2 * count);
        *o = '-';
        o += kWithDash[u[2 * count]];
    };
    while (end - p >= kBlockInput && outEnd - o >= kBlockRoom) {
        // The block's bytes go out as its direct text, whatever they are.
        const unsigned direct = DirectBlock<Form>(p, o);
        unsigned pos = 0;
        if (!inRun) {
            if (direct == 0xFFFFu) {
                p += 2 * kBlock;
                o += kBlock;
                continue;
            }
            const unsigned others = direct ^ 0xFFFFu;
            if ((others & (others << 1 | 0x8000u)) == 0) {
                // Units that are not direct only one by one, and not the
                // block's last, as in text with a letter in a run now and
                // then: each a run of one unit closed at once, or "+-",
                // between the direct text, with no branch but the loop's.
                unsigned rest = others;
                while (rest != 0) {
                    const auto at = static_cast<unsigned>(__builtin_ctz(rest));
                    rest &= rest - 1;
                    StoreDirect<Form>(p + 2 * pos, o);
                    o += at - pos;
                    const std::uint8_t* const u = p + 2 * at;
                    const std::uint16_t unit = unitAt(u);
                    const bool plus = unit == '+';
                    const std::uint64_t run = std::uint64_t{'+'} |
                                              std::uint64_t{fourOf(std::uint32_t{unit} << 8)} << 8 |
                                              std::uint64_t{'-'} << 40;
                    const std::uint64_t chars = plus ? std::uint64_t{'+'} | std::uint64_t{'-'} << 8 : run;
                    std::memcpy(o, &chars, 8);
                    o += plus ? 2 : 5 + kWithDash[u[2]];
                    pos = at + 1;
                }
                StoreDirect<Form>(p + 2 * pos, o);
                o += kBlock - pos;
                p += 2 * kBlock;
                continue;
            }
            pos = static_cast<unsigned>(__builtin_ctz(others));
            o += pos;
        } else if (direct == 0) {
            // The run goes on through the block: whole groups of units, the
            // held bytes the same after them.
            if constexpr (Form == TEncoderForm::Ssse3) {
                if (held == 0) {
                    EncodeTwelveUnitsSsse3(p, o);
                    p += 24;
                    o += 32;
                    continue;
                }
            }
#pragma GCC unroll 5
            for (unsigned k = 0; k < 5; ++k, p += 6) {
                const std::uint64_t all = std::uint64_t{bits} << 48 | std::uint64_t{unitAt(p)} << 32 |
                                          std::uint64_t{unitAt(p + 2)} << 16 | unitAt(p + 4);
                putEight(all >> (8 * held));
                bits = static_cast<std::uint32_t>(all & ((std::uint64_t{1} << (8 * held)) - 1));
            }
            continue;
        } else {
            // The run ends in the block.
            const auto length = static_cast<unsigned>(__builtin_ctz(direct));
            const std::uint8_t* u = p;
            const std::uint8_t* const runEnd = p + 2 * length;
            for (; runEnd - u >= 6; u += 6) {
                const std::uint64_t all = std::uint64_t{bits} << 48 | std::uint64_t{unitAt(u)} << 32 |
                                          std::uint64_t{unitAt(u + 2)} << 16 | unitAt(u + 4);
                putEight(all >> (8 * held));
                bits = static_cast<std::uint32_t>(all & ((std::uint64_t{1} << (8 * held)) - 1));
            }
            for (; u < runEnd; u += 2) {
                // Two bytes more: a group of three goes out where there are
                // three or four.
                bits = bits << 16 | unitAt(u);
                const unsigned now = held + 2;
                const unsigned keep = now >= 3 ? now - 3 : now;
                const std::uint32_t chars = fourOf(static_cast<std::uint32_t>(bits >> (8 * keep)) & 0xFFFFFF);
                std::memcpy(o, &chars, 4);
                o += now >= 3 ? 4 : 0;
                bits &= (std::uint32_t{1} << (8 * keep)) - 1;
                held = keep;
            }
            // One held byte gives two characters, two give four: as 24
            // bits, the missing ones zero, the fourth character of two held
            // bytes is then the zero bits' "A".
            const std::uint32_t chars = fourOf((held == 1 ? bits << 16 : bits << 8) & 0xFFFFFF);
            std::memcpy(o, &chars, 4);
            o[2 * held] = '-';
            o += 2 * held + kWithDash[*runEnd];
            inRun = false;
            held = 0;
            bits = 0;
            pos = length;
        }
        // The rest of the block from `pos`, outside a run: direct text
        // reloaded from where it starts, and the runs that the block closes.
        for (;;) {
            const auto length = static_cast<unsigned>(__builtin_ctz(~(direct >> pos)));
            StoreDirect<Form>(p + 2 * pos, o);
            o += length;
            pos += length;
            if (pos == kBlock) break;
            const std::uint8_t* const u = p + 2 * pos;
            if (unitAt(u) == '+') {
                o[0] = '+';
                o[1] = '-';
                o += 2;
                ++pos;
                if (pos == kBlock) break;
                continue;
            }
            const unsigned ahead = direct >> pos;
            if (ahead == 0) {
                // A run that goes on past the block: from its first unit,
                // in the next turn.
                *o++ = '+';
                inRun = true;
                held = 0;
                bits = 0;
                break;
            }
            const auto count = static_cast<unsigned>(__builtin_ctz(ahead));
            if (count == 1) {
                // The commonest, one unit: "+" and its two bytes as four
                // characters.
                const std::uint64_t chars = std::uint64_t{'+'} |
                                            std::uint64_t{fourOf(std::uint32_t{unitAt(u)} << 8)} << 8 |
                                            std::uint64_t{'-'} << 40;
                std::memcpy(o, &chars, 8);
                o += 5 + kWithDash[u[2]];
            } else if constexpr (Form == TEncoderForm::Ssse3) {
                *o++ = '+';
                o += EncodeClosedRunSsse3(u, count, o);
                *o = '-';
                o += kWithDash[u[2 * count]];
            } else {
                *o++ = '+';
                closedRun(u, count);
            }
            pos += count;
        }
        p += 2 * pos;
    }

    state.InBase64 = inRun;
    state.GroupCount = static_cast<std::int32_t>(held);
    if (held == 2) {
        state.Group[0] = static_cast<std::uint8_t>(bits >> 8);
        state.Group[1] = static_cast<std::uint8_t>(bits);
    } else if (held == 1) {
        state.Group[0] = static_cast<std::uint8_t>(bits);
    }
    // Near the end of the units or of the room, a unit at a time through
    // the writer's step.
    while (p < end && static_cast<std::size_t>(outEnd - o) >= kMinRoom) {
        o += EncodeUtf7(state, unitAt(p), o);
        p += 2;
    }
    return {static_cast<std::size_t>(p - in) / 2, static_cast<std::size_t>(o - out)};
}

}  // namespace

// Each form built whole for its instructions.
[[gnu::flatten]] TEncoded EncodeUtf16Scalar(TUtf7WriteState& state, const TBase64Pairs& pairs, const std::uint8_t* in,
                                            std::size_t units, std::uint8_t* out, std::size_t room) {
    return EncodeUtf16As<TEncoderForm::Scalar>(state, pairs, in, units, out, room);
}
WRENFOLD_TARGET_SSE2 [[gnu::flatten]] TEncoded EncodeUtf16Sse2(TUtf7WriteState& state, const TBase64Pairs& pairs,
                                                               const std::uint8_t* in, std::size_t units,
                                                               std::uint8_t* out, std::size_t room) {
    return EncodeUtf16As<TEncoderForm::Sse2>(state, pairs, in, units, out, room);
}
WRENFOLD_TARGET_SSSE3 [[gnu::flatten]] TEncoded EncodeUtf16Ssse3(TUtf7WriteState& state, const TBase64Pairs& pairs,
                                                                 const std::uint8_t* in, std::size_t units,
                                                                 std::uint8_t* out, std::size_t room) {
    return EncodeUtf16As<TEncoderForm::Ssse3>(state, pairs, in, units, out, room);
}

}  // namespace wrenfold::bulk_utf7
