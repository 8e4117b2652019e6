#include "charset/bulk_utf7.h"

#include <emmintrin.h>

#include <algorithm>

#include "encoding/encoding_tables.h"

// The vector forms are built for SSE2 even where the build's target lacks
// it (32-bit x86); they run only where HaveSse2 says so.
#define WRENFOLD_SSE2 [[gnu::target("sse2")]]

namespace wrenfold::bulk_utf7 {

namespace {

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
WRENFOLD_SSE2 inline __m128i BytesIn(__m128i bytes, std::uint8_t lo, std::uint8_t hi) {
    // Shifted so that [lo, hi] becomes the lowest signed bytes.
    const __m128i shifted = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - lo)));
    return _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(0x80 + (hi - lo) + 1)), shifted);
}

// Bit i set where byte i of the block is neither "+", 0 nor above 0x7F.
WRENFOLD_SSE2 inline unsigned DirectByteMask(__m128i block) {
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
WRENFOLD_SSE2 inline TBlockClasses ClassifyBlock(const std::uint8_t* in, std::uint8_t* wide) {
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
            static_cast<std::uint64_t>(_mm_movemask_epi8(base64)),
            static_cast<std::uint64_t>(_mm_movemask_epi8(dash))};
}

}  // namespace

WRENFOLD_SSE2 void ClassifySse2(const std::uint8_t* in, TWindow& window) {
    const TBlockClasses c0 = ClassifyBlock(in, window.Wide);
    const TBlockClasses c1 = ClassifyBlock(in + 16, window.Wide + 32);
    const TBlockClasses c2 = ClassifyBlock(in + 32, window.Wide + 64);
    const TBlockClasses c3 = ClassifyBlock(in + 48, window.Wide + 96);
    window.Stop = c0.Stop | c1.Stop << 16 | c2.Stop << 32 | c3.Stop << 48;
    window.Base64 = c0.Base64 | c1.Base64 << 16 | c2.Base64 << 32 | c3.Base64 << 48;
    window.Dash = c0.Dash | c1.Dash << 16 | c2.Dash << 32 | c3.Dash << 48;
}

WRENFOLD_SSE2 std::size_t DirectBytesSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), block);
        const unsigned mask = DirectByteMask(block);
        if (mask != 0xFFFFu) return i + LeadingOnes(mask);
    }
    return i + DirectBytesScalar(in + i, count - i, out + i);
}

WRENFOLD_SSE2 std::size_t DirectUnitsSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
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

std::size_t EncodeDirectScalar(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    std::size_t i = 0;
    for (; i < count; ++i) {
        const std::uint16_t unit = UnitAt(in, i);
        if (!IsDirectUnit(unit)) break;
        out[i] = static_cast<std::uint8_t>(unit);
    }
    return i;
}

namespace {

// Bit i set where unit i of the 16 at `in` is direct.
WRENFOLD_SSE2 inline unsigned DirectUnitMask(const std::uint8_t* in, __m128i& packed) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
    // A unit above 0xFF saturates to 0xFF or to 0 (above 0x7FFF, as
    // signed), neither of them direct.
    packed = _mm_packus_epi16(a, b);
    const __m128i letters = BytesIn(_mm_or_si128(packed, _mm_set1_epi8(0x20)), 'a', 'z');
    const __m128i digits = BytesIn(packed, '-', ':');  // - . / 0-9 :
    const __m128i parens = BytesIn(packed, '\'', ')');  // ' ( )
    const __m128i tabs = BytesIn(packed, '\t', '\n');
    const __m128i single = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(packed, _mm_set1_epi8(' ')),
                                                     _mm_cmpeq_epi8(packed, _mm_set1_epi8('?'))),
                                        _mm_cmpeq_epi8(packed, _mm_set1_epi8('\r')));
    const __m128i direct =
        _mm_or_si128(_mm_or_si128(letters, digits), _mm_or_si128(_mm_or_si128(parens, tabs), single));
    return static_cast<unsigned>(_mm_movemask_epi8(direct));
}

}  // namespace

WRENFOLD_SSE2 std::size_t EncodeDirectSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        __m128i low;
        __m128i high;
        const unsigned mask = DirectUnitMask(in + 2 * i, low) | DirectUnitMask(in + 2 * i + 32, high) << 16;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16), high);
        if (mask != 0xFFFFFFFFu) return i + static_cast<unsigned>(__builtin_ctz(~mask));
    }
    for (; i + 16 <= count; i += 16) {
        __m128i packed;
        const unsigned mask = DirectUnitMask(in + 2 * i, packed);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
        if (mask != 0xFFFFu) return i + LeadingOnes(mask);
    }
    return i + EncodeDirectScalar(in + 2 * i, count - i, out + i);
}

void ClassifyUnitsScalar(const std::uint8_t* in, TUnitWindow& window) {
    window.Direct = 0;
    for (std::size_t i = 0; i < TUnitWindow::kSize; ++i) {
        const std::uint16_t unit = UnitAt(in, i);
        window.Packed[i] = static_cast<std::uint8_t>(unit);
        if (IsDirectUnit(unit)) window.Direct |= std::uint32_t{1} << i;
    }
}

WRENFOLD_SSE2 void ClassifyUnitsSse2(const std::uint8_t* in, TUnitWindow& window) {
    __m128i packed;
    const unsigned low = DirectUnitMask(in, packed);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(window.Packed), packed);
    const unsigned high = DirectUnitMask(in + 32, packed);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(window.Packed + 16), packed);
    window.Direct = low | high << 16;
}

void TBase64Pairs::Fill() {
    for (std::size_t bits = 0; bits < Pair.size(); ++bits) {
        Pair[bits] = static_cast<std::uint16_t>(static_cast<std::uint8_t>(Base64Alphabet[bits >> 6]) |
                                                static_cast<std::uint8_t>(Base64Alphabet[bits & 0x3F]) << 8);
    }
}

namespace {

inline std::uint8_t CharOf(std::uint64_t bits, unsigned shift) {
    return static_cast<std::uint8_t>(Base64Alphabet[(bits >> shift) & 0x3F]);
}

// Eight characters for the 48 bits of `bits`, first highest.
inline std::uint8_t* PutEight(std::uint64_t bits, std::uint8_t* out) {
    std::uint64_t chars = 0;
#pragma GCC unroll 8
    for (unsigned k = 0; k < 8; ++k) chars |= std::uint64_t{CharOf(bits, 42 - 6 * k)} << (8 * k);
    std::memcpy(out, &chars, 8);
    return out + 8;
}

// Four characters for the 24 bits of `bits`.
inline std::uint8_t* PutFour(std::uint32_t bits, std::uint8_t* out) {
    std::uint32_t chars = 0;
#pragma GCC unroll 4
    for (unsigned k = 0; k < 4; ++k) chars |= std::uint32_t{CharOf(bits, 18 - 6 * k)} << (8 * k);
    std::memcpy(out, &chars, 4);
    return out + 4;
}

}  // namespace

TEncoded EncodeUtf16(TUtf7WriteState& state, const TBase64Pairs& pairs, const std::uint8_t* in, std::size_t units,
                     std::uint8_t* out, std::size_t room) {
    const std::uint8_t* p = in;
    const std::uint8_t* const end = in + 2 * units;
    std::uint8_t* o = out;
    std::uint8_t* const outEnd = out + room;
    // The run's bytes not yet written, as a number of `held` bytes.
    bool inRun = state.InBase64;
    unsigned held = static_cast<unsigned>(state.GroupCount);
    std::uint32_t bits = held == 2 ? (state.Group[0] << 8 | state.Group[1]) : held == 1 ? state.Group[0] : 0;
    // The most that a turn below writes between its checks of the room.
    constexpr std::ptrdiff_t kTurnRoom = 16;
    // Both builds are for x86, whose words are little-endian, as UTF-16LE.
    auto unitAt = [&](const std::uint8_t* at) {
        std::uint16_t unit;
        std::memcpy(&unit, at, 2);
        return unit;
    };
    // One unit into the run.
    auto add = [&](std::uint16_t unit) {
        bits = bits << 16 | unit;
        if (held == 0) {
            held = 2;
        } else {
            // Three bytes or four: a group of three goes out.
            held -= 1;
            o = PutFour(static_cast<std::uint32_t>(bits >> (8 * held)) & 0xFFFFFF, o);
            bits &= (std::uint32_t{1} << (8 * held)) - 1;
        }
    };

    // Eight characters for 48 bits, four for 24, through the pairs.
    auto putEight = [&](std::uint64_t all) {
        const std::uint64_t chars = std::uint64_t{pairs.Pair[(all >> 36) & 0xFFF]} |
                                    std::uint64_t{pairs.Pair[(all >> 24) & 0xFFF]} << 16 |
                                    std::uint64_t{pairs.Pair[(all >> 12) & 0xFFF]} << 32 |
                                    std::uint64_t{pairs.Pair[all & 0xFFF]} << 48;
        std::memcpy(o, &chars, 8);
        o += 8;
    };
    auto fourOf = [&](std::uint32_t all) {
        return std::uint32_t{pairs.Pair[(all >> 12) & 0xFFF]} | std::uint32_t{pairs.Pair[all & 0xFFF]} << 16;
    };

    // Windows of units whose classes come at once: where direct text and
    // runs end comes from bits, and the run's characters without a test of
    // the room or of the units in between.
    constexpr std::size_t kWindow = TUnitWindow::kSize;
    constexpr std::ptrdiff_t kWindowRoom = kWindow * kUtf7MaxUnitLength + 2 * kWindow;
    const bool sse2 = ascii_runs::HaveSse2();
    while (end - p >= static_cast<std::ptrdiff_t>(2 * kWindow + 4) && outEnd - o >= kWindowRoom) {
        const std::uint8_t* const base = p;
        TUnitWindow window;
        sse2 ? ClassifyUnitsSse2(base, window) : ClassifyUnitsScalar(base, window);
        std::size_t pos = 0;
        while (pos < kWindow) {
            if (!inRun) {
                const std::uint32_t others = ~window.Direct >> pos;
                if (others == 0) {
                    // Direct to the window's end, and perhaps far past it:
                    // the window's bytes, then as far as it goes.
                    std::memcpy(o, window.Packed + pos, kWindow);
                    o += kWindow - pos;
                    pos = kWindow;
                    const std::size_t count = std::min(static_cast<std::size_t>(end - base) / 2 - kWindow,
                                                       static_cast<std::size_t>(outEnd - o));
                    const std::size_t taken = EncodeDirect(base + 2 * kWindow, count, o);
                    o += taken;
                    pos += taken;
                    break;
                }
                const auto length = static_cast<std::size_t>(__builtin_ctz(others));
                std::memcpy(o, window.Packed + pos, kWindow);
                o += length;
                pos += length;
                const std::uint16_t unit = unitAt(base + 2 * pos);
                if (unit == '+') {
                    o[0] = '+';
                    o[1] = '-';
                    o += 2;
                    ++pos;
                    continue;
                }
                // A run that the window closes: its whole groups, then its
                // last one or two units with the closing characters, at
                // once ("A" for the zero bits of two held bytes), and "-"
                // where the next unit needs it.
                const std::uint32_t ahead = window.Direct >> pos;
                const std::size_t count = ahead == 0 ? kWindow - pos : static_cast<std::size_t>(__builtin_ctz(ahead));
                if (count == 1 && pos + 1 < kWindow) {
                    // The commonest, one unit: "+" and its two bytes as four
                    // characters.
                    const std::uint64_t chars = std::uint64_t{'+'} |
                                                std::uint64_t{fourOf(std::uint32_t{unit} << 8)} << 8 |
                                                std::uint64_t{'-'} << 40;
                    std::memcpy(o, &chars, 8);
                    ++pos;
                    o += kUtf7AsciiClasses[window.Packed[pos]] == TUtf7UnitClass::DirectWithDash ? 6 : 5;
                    continue;
                }
                if (pos + count < kWindow) {
                    *o++ = '+';
                    const std::uint8_t* u = base + 2 * pos;
                    std::size_t left = count;
                    for (; left >= 3; left -= 3, u += 6) {
                        putEight(std::uint64_t{unitAt(u)} << 32 | std::uint64_t{unitAt(u + 2)} << 16 | unitAt(u + 4));
                    }
                    // The units past the run are direct and read only to be
                    // cleared.
                    static constexpr std::uint64_t kLast[] = {0, 0xFFFF00000000u, 0xFFFFFFFF0000u};
                    const std::uint64_t last =
                        (std::uint64_t{unitAt(u)} << 32 | std::uint64_t{unitAt(u + 2)} << 16) & kLast[left];
                    std::uint8_t* const closing = o;
                    putEight(last);
                    o = closing + (left == 0 ? 0 : 2 + 2 * left);
                    pos += count;
                    *o = '-';
                    if (kUtf7AsciiClasses[window.Packed[pos]] == TUtf7UnitClass::DirectWithDash) ++o;
                    continue;
                }
                *o++ = '+';
                inRun = true;
                held = 0;
                bits = 0;
            }
            // The run's units in this window.
            const std::uint32_t direct = window.Direct >> pos;
            const std::size_t length = direct == 0 ? kWindow - pos : static_cast<std::size_t>(__builtin_ctz(direct));
            const std::uint8_t* u = base + 2 * pos;
            const std::uint8_t* const runEnd = u + 2 * length;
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
            pos += length;
            if (pos == kWindow) break;
            // A direct unit closes the run; it is written as direct text
            // next. One held byte gives two characters, two give four.
            // As 24 bits, the missing ones zero; the fourth character of two
            // held bytes is then the zero bits' "A".
            const std::uint32_t chars = fourOf((held == 1 ? bits << 16 : bits << 8) & 0xFFFFFF);
            const unsigned length2 = 2 * held;
            const bool dash = kUtf7AsciiClasses[window.Packed[pos]] == TUtf7UnitClass::DirectWithDash;
            std::memcpy(o, &chars, 4);
            o[length2] = '-';
            o += length2 + (dash ? 1 : 0);
            inRun = false;
            held = 0;
            bits = 0;
        }
        p = base + 2 * pos;
    }

    while (p < end && outEnd - o >= 2 * kTurnRoom) {
        if (!inRun) {
            const std::size_t count =
                std::min(static_cast<std::size_t>(end - p) / 2, static_cast<std::size_t>(outEnd - o));
            const std::size_t taken = EncodeDirect(p, count, o);
            p += 2 * taken;
            o += taken;
            if (p == end || outEnd - o < kTurnRoom) continue;
            const std::uint16_t unit = unitAt(p);
            p += 2;
            if (unit == '+') {
                o[0] = '+';
                o[1] = '-';
                o += 2;
                continue;
            }
            *o++ = '+';
            inRun = true;
            held = 0;
            bits = 0;
            add(unit);
        }
        // Three units at once: 48 bits, two groups, and the held bytes the
        // same as before.
        while (end - p >= 6 && outEnd - o >= kTurnRoom) {
            const std::uint16_t u0 = unitAt(p), u1 = unitAt(p + 2), u2 = unitAt(p + 4);
            if (IsDirectUnit(u0) || IsDirectUnit(u1) || IsDirectUnit(u2)) break;
            const std::uint64_t all = std::uint64_t{bits} << 48 | std::uint64_t{u0} << 32 |
                                      std::uint64_t{u1} << 16 | u2;
            o = PutEight(all >> (8 * held), o);
            bits = static_cast<std::uint32_t>(all & ((std::uint64_t{1} << (8 * held)) - 1));
            p += 6;
        }
        while (p < end && outEnd - o >= kTurnRoom) {
            const std::uint16_t unit = unitAt(p);
            if (IsDirectUnit(unit)) break;
            p += 2;
            add(unit);
        }
        if (p == end || outEnd - o < kTurnRoom) continue;
        // A direct unit closes the run; it is written as direct text next.
        if (held == 1) {
            o[0] = CharOf(bits, 2);
            o[1] = CharOf(bits << 4, 0);
            o += 2;
        } else if (held == 2) {
            o[0] = CharOf(bits, 10);
            o[1] = CharOf(bits, 4);
            o[2] = CharOf(bits << 2, 0);
            o[3] = 'A';
            o += 4;
        }
        if (kUtf7AsciiClasses[unitAt(p)] == TUtf7UnitClass::DirectWithDash) *o++ = '-';
        inRun = false;
        held = 0;
        bits = 0;
    }

    state.InBase64 = inRun;
    state.GroupCount = static_cast<std::int32_t>(held);
    if (held == 2) {
        state.Group[0] = static_cast<std::uint8_t>(bits >> 8);
        state.Group[1] = static_cast<std::uint8_t>(bits);
    } else if (held == 1) {
        state.Group[0] = static_cast<std::uint8_t>(bits);
    }
    // With little room left, a unit at a time through the writer's step.
    while (p < end && static_cast<std::size_t>(outEnd - o) >= kMinRoom) {
        o += EncodeUtf7(state, unitAt(p), o);
        p += 2;
    }
    return {static_cast<std::size_t>(p - in) / 2, static_cast<std::size_t>(o - out)};
}

}  // namespace wrenfold::bulk_utf7
