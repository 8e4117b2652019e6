#include "charset/bulk/standard/multi_byte_loops.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "charset/bulk/dispatch.h"
#include "charset/bulk/standard/multi_byte_tables.h"
#include "charset/bulk/standard/utf16_stretches.h"
#include "charset/standard/chinese.h"
#include "charset/standard/japanese.h"
#include "charset/standard/korean.h"
#include "charset/standard/utf32.h"

namespace wrenfold::bulk_standard {

namespace {

using standard::TMultiByteStep;
using standard::TUtf32Form;

// Room a decoding step needs: two code points of Big5 as UTF-8, or a pair
// of UTF-16 units.
constexpr std::ptrdiff_t kDecodeRoom = 8;
// Room an encoding step needs: four bytes, or a reference of six digits
// after ISO-2022-JP's way back to ASCII.
constexpr std::ptrdiff_t kEncodeRoom = 24;
// The least reach of a stretch of UTF-8: after a stretch that a character
// of the steps cut short, the next reaches twice as far as that one took,
// so that text full of such characters is not read twice over.
constexpr std::size_t kLeastReach = 32;

template <class TState>
TState& StateIn(unsigned char* storage) {
    static_assert(sizeof(TState) <= 8 && std::is_trivially_copyable_v<TState>);
    return *std::launder(reinterpret_cast<TState*>(storage));
}

template <class TCodec>
typename TCodec::TDecoderState& DecoderOf(const TLoopContext& c) {
    return StateIn<typename TCodec::TDecoderState>(c.States->Decoder);
}

template <class TCodec>
typename TCodec::TEncoderState& EncoderOf(const TLoopContext& c) {
    return StateIn<typename TCodec::TEncoderState>(c.States->Encoder);
}

template <bool ToUtf8>
inline std::uint8_t* PutPoint(std::uint8_t* o, char32_t cp) {
    if constexpr (ToUtf8) {
        std::uint8_t bytes[standard::kUtf8MaxLength];
        const std::size_t n = standard::EncodeUtf8Point(cp, bytes);
        return std::copy_n(bytes, n, o);
    } else {
        if (cp < 0x10000) return PutUnit(o, cp);
        o = PutUnit(o, 0xD800 + ((cp - 0x10000) >> 10));
        return PutUnit(o, 0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
}

// A run of ASCII through the kernels, when the input begins with two ASCII
// bytes or units (one alone goes through the table, as cheaply); how many
// code points it took.
template <bool Utf8Side, bool ToCodec>
inline std::size_t AsciiRun(const TLoopContext& c, const std::uint8_t* p, const std::uint8_t* inEnd, std::uint8_t* o,
                            std::uint8_t* outEnd) {
    const auto in = static_cast<std::size_t>(inEnd - p);
    const auto room = static_cast<std::size_t>(outEnd - o);
    if constexpr (Utf8Side) {
        if (!(p[0] < 0x80 && (in < 2 || p[1] < 0x80))) return 0;
        return c.Kernels->AsciiCopy(p, std::min(in, room), o, 0);
    } else if constexpr (ToCodec) {
        if (in < 2 || p[1] != 0 || p[0] >= 0x80 || (in >= 4 && (p[3] != 0 || p[2] >= 0x80))) return 0;
        return c.Kernels->AsciiNarrow(p, std::min(in / 2, room), o, 0);
    } else {
        if (!(p[0] < 0x80 && (in < 2 || p[1] < 0x80))) return 0;
        return c.Kernels->AsciiWiden(p, std::min(in, room / 2), o, 0);
    }
}

// --- Decoding ----------------------------------------------------------------------

// The characters that the direct tables give, from `p` as UTF-16 units
// into `u`, up to `uEnd`; stops before a byte that the step must read, and
// before a run of ASCII, which the kernels take faster.
inline void TableRun(const TMultiByteTables& t, const std::uint8_t*& p, const std::uint8_t* inEnd, std::uint8_t*& u,
                     std::uint8_t* uEnd) {
    const std::uint8_t* q = p;
    std::uint8_t* w = u;
    while (inEnd - q >= 2 && w < uEnd) {
        const std::uint8_t b = q[0];
        if (b >= 0x80) {
            // Two characters of two bytes at a time where they come so.
            if (inEnd - q >= 4 && uEnd - w >= 4 && q[2] >= 0x80) {
                const std::uint16_t first = t.Pair[b << 8 | q[1]];
                const std::uint16_t second = t.Pair[q[2] << 8 | q[3]];
                if (first != 0 && second != 0) {
                    bulk_kernels::Store16(w, first);
                    bulk_kernels::Store16(w + 2, second);
                    w += 4;
                    q += 4;
                    continue;
                }
            }
            const std::uint16_t cp = t.Pair[b << 8 | q[1]];
            if (cp != 0) {
                w = PutUnit(w, cp);
                q += 2;
                continue;
            }
        } else if (inEnd - q >= 8 && (bulk_kernels::Load64(q) & bulk_kernels::kHighBits) == 0) {
            break;
        }
        const std::uint16_t cp = t.Single[b];
        if (cp == 0) break;
        w = PutUnit(w, cp);
        ++q;
    }
    p = q;
    u = w;
}

// What a run (TableRun, Iso2022JpUnits) gives, as UTF-16LE into the output, or
// by way of UTF-16 units in a scratch buffer as UTF-8 (the tables hold no
// surrogate half).
template <bool ToUtf8, class TRun>
inline void UnitsOut(const TLoopContext& c, std::uint8_t*& o, std::uint8_t* outEnd, TRun run) {
    if constexpr (ToUtf8) {
        std::uint8_t scratch[2 * kStretchUnits];
        std::uint8_t* u = scratch;
        run(u, scratch + 2 * std::min(kStretchUnits, static_cast<std::size_t>(outEnd - o) / 3));
        o = PlainUnitsToUtf8(*c.Kernels, scratch, u, o, outEnd);
    } else {
        run(o, outEnd - 1);
    }
}

// ISO-2022-JP in ASCII (but for the bytes that shift: SO, SI, ESC), in its
// two-byte mode (EUC-JP's codes less their high bits) and the escape
// sequences between them, from `p` as UTF-16 units into `u` up to `uEnd`,
// where the steps would give the same; the rest is left to them (another
// mode, an escape after an escape, anything refused).
inline void Iso2022JpUnits(const TMultiByteTables& eucJp, standard::TIso2022Jp::TDecoderState& state,
                           const std::uint8_t*& p, const std::uint8_t* inEnd, std::uint8_t*& u, std::uint8_t* uEnd) {
    using TMode = standard::TIso2022Jp::TMode;
    const std::uint8_t* q = p;
    std::uint8_t* w = u;
    TMode mode = state.Mode;
    bool afterEscape = state.AfterEscape;
    while (q < inEnd && w < uEnd) {
        const std::uint8_t b = *q;
        // Two characters of the two-byte mode at a time where they come so:
        // four bytes in 0x21-0x7E (none with its high bit, none that
        // borrows below 0x21 or carries at 0x7F; a borrow or a carry only
        // makes the test fail where it need not).
        if (mode == TMode::TwoByte && inEnd - q >= 4 && uEnd - w >= 4) {
            std::uint32_t four;
            std::memcpy(&four, q, 4);
            if (((four | (four - 0x21212121u) | (four + 0x01010101u)) & 0x80808080u) == 0) {
                const std::uint16_t first = eucJp.Pair[(four << 8 & 0xFF00) | (four >> 8 & 0xFF) | 0x8080];
                const std::uint16_t second = eucJp.Pair[(four >> 8 & 0xFF00) | (four >> 24) | 0x8080];
                if (first != 0 && second != 0) {
                    bulk_kernels::Store16(w, first);
                    bulk_kernels::Store16(w + 2, second);
                    w += 4;
                    q += 4;
                    afterEscape = false;
                    continue;
                }
            }
        }
        if (b == 0x1B) {
            if (afterEscape || inEnd - q < 3) break;
            if (q[1] == 0x28 && q[2] == 0x42) {
                mode = TMode::Ascii;
            } else if (q[1] == 0x24 && (q[2] == 0x42 || q[2] == 0x40)) {
                mode = TMode::TwoByte;
            } else {
                break;
            }
            afterEscape = true;
            q += 3;
            continue;
        }
        if (mode == TMode::Ascii && b < 0x80 && b != 0x0E && b != 0x0F) {
            w = PutUnit(w, b);
            ++q;
        } else if (mode == TMode::TwoByte && inEnd - q >= 2 && b - 0x21u <= 0x5Du && q[1] - 0x21u <= 0x5Du) {
            const std::uint16_t cp = eucJp.Pair[(b | 0x80) << 8 | (q[1] | 0x80)];
            if (cp == 0) break;
            w = PutUnit(w, cp);
            q += 2;
        } else {
            break;
        }
        afterEscape = false;
    }
    p = q;
    u = w;
    state.Mode = mode;
    state.AfterEscape = afterEscape;
}

// What the kernels and tables take at `p` without a step.
template <class TCodec, bool ToUtf8>
inline void DecodeRun(const TLoopContext& c, typename TCodec::TDecoderState& state, const std::uint8_t*& p,
                      const std::uint8_t* inEnd, std::uint8_t*& o, std::uint8_t* outEnd) {
    if constexpr (TCodec::kCodec == standard::TMultiByteCodec::Iso2022Jp) {
        UnitsOut<ToUtf8>(c, o, outEnd, [&](std::uint8_t*& u, std::uint8_t* uEnd) {
            Iso2022JpUnits(*c.MultiByte, state, p, inEnd, u, uEnd);
        });
    } else {
        const std::size_t ascii = AsciiRun<ToUtf8, false>(c, p, inEnd, o, outEnd);
        if (ascii != 0) {
            p += ascii;
            o += ascii * (ToUtf8 ? 1 : 2);
            return;
        }
        UnitsOut<ToUtf8>(c, o, outEnd,
                         [&](std::uint8_t*& u, std::uint8_t* uEnd) { TableRun(*c.MultiByte, p, inEnd, u, uEnd); });
    }
}

template <class TCodec, bool ToUtf8>
TUtfAdvance Decode(const TLoopContext& c, const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                   std::uint8_t* outEnd, bool last) {
    auto& state = DecoderOf<TCodec>(c);
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    while (p < inEnd) {
        if (outEnd - o < kDecodeRoom) return {p, o, TStop::OutputFull};
        const std::uint8_t* const from = p;
        DecodeRun<TCodec, ToUtf8>(c, state, p, inEnd, o, outEnd);
        if (p != from) continue;
        const TMultiByteStep step = TCodec::Decode(state, p, static_cast<std::size_t>(inEnd - p), last);
        switch (step.Result) {
        case TMultiByteStep::TResult::NeedMore: return {p, o, TStop::NeedMore};
        case TMultiByteStep::TResult::Refused: return {p, o, TStop::Failed, step.Kind, step.Used};
        case TMultiByteStep::TResult::Nothing: break;
        case TMultiByteStep::TResult::Point:
            o = PutPoint<ToUtf8>(o, step.CodePoint);
            if (step.Second != 0) o = PutPoint<ToUtf8>(o, step.Second);
            break;
        }
        p += step.Used;
    }
    return {p, o, TStop::Done};
}

// UTF-32 once its mark is past: blocks of BMP values through the kernels
// (to UTF-8 by way of UTF-16 units in a scratch buffer), the rest a value
// at a time through the step.
template <TUtf32Form Form, bool ToUtf8>
TUtfAdvance DecodeUtf32(const TLoopContext& c, const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                        std::uint8_t* outEnd, bool last) {
    using TCodec = standard::TUtf32<Form>;
    auto& state = DecoderOf<TCodec>(c);
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    while (p < inEnd) {
        if (outEnd - o < kDecodeRoom) return {p, o, TStop::OutputFull};
        if (state.Started) {
            bulk_kernels::TAdvance fast{p, o};
            if constexpr (ToUtf8) {
                std::uint8_t scratch[2 * kStretchUnits];
                const std::size_t values = std::min(
                    {static_cast<std::size_t>(inEnd - p) / 4, static_cast<std::size_t>(outEnd - o) / 3, kStretchUnits});
                const bulk_kernels::TAdvance units =
                    c.Kernels->Utf32ToUtf16(p, p + 4 * values, scratch, scratch + sizeof scratch, state.Big);
                fast = {units.In, PlainUnitsToUtf8(*c.Kernels, scratch, units.Out, o, outEnd)};
            } else {
                fast = c.Kernels->Utf32ToUtf16(p, inEnd, o, outEnd, state.Big);
            }
            if (fast.In != p) {
                p = fast.In;
                o = fast.Out;
                continue;
            }
        }
        const TMultiByteStep step = TCodec::Decode(state, p, static_cast<std::size_t>(inEnd - p), last);
        if (step.Result == TMultiByteStep::TResult::NeedMore) return {p, o, TStop::NeedMore};
        if (step.Result == TMultiByteStep::TResult::Refused) return {p, o, TStop::Failed, step.Kind, step.Used};
        if (step.Result == TMultiByteStep::TResult::Point) o = PutPoint<ToUtf8>(o, step.CodePoint);
        p += step.Used;
    }
    return {p, o, TStop::Done};
}

// --- Encoding ----------------------------------------------------------------------

template <bool FromUtf8>
inline TPointRead ReadOne(const std::uint8_t* p, const std::uint8_t* inEnd, bool last) {
    if constexpr (FromUtf8) {
        return ReadUtf8(p, inEnd, last);
    } else {
        return ReadUtf16Le(p, inEnd, last);
    }
}

// One code point through the codec's step, or as a reference with char
// refs, as the writer object writes it; false where it is refused.
template <class TCodec>
inline bool EncodeStep(const TLoopContext& c, typename TCodec::TEncoderState& state, char32_t cp, std::uint8_t*& o) {
    if (TCodec::CanEncode(cp)) {
        o += TCodec::Encode(state, cp, o);
        return true;
    }
    if (!c.CharRefs) return false;
    for (const char ch : standard::CharRef(TCodec::ReferencedPoint(cp))) {
        o += TCodec::Encode(state, static_cast<unsigned char>(ch), o);
    }
    return true;
}

// The units from `u` that the direct table writes, into `o` up to `oEnd`
// (two bytes of room at most a unit); stops before a unit that the step
// must write and, where asked, before a run of ASCII for the kernels.
template <bool BeforeAscii>
inline void EncodedRun(const TMultiByteTables& t, const std::uint8_t*& u, const std::uint8_t* uEnd, std::uint8_t*& o,
                       std::uint8_t* oEnd) {
    const std::uint8_t* q = u;
    std::uint8_t* w = o;
    // As many units as have room for two bytes each, so that no store needs
    // a test of its own.
    const std::uint8_t* const limit =
        q + 2 * std::min(static_cast<std::size_t>(uEnd - q) / 2, static_cast<std::size_t>(oEnd - w) / 2);
    while (limit - q >= 2) {
        // Two units at a time where the table has both (before a run of
        // ASCII, only where both are two bytes).
        if (limit - q >= 4) {
            const std::uint16_t first = t.Encoded[bulk_kernels::Load16(q)];
            const std::uint16_t second = t.Encoded[bulk_kernels::Load16(q + 2)];
            if (BeforeAscii ? first > 0xFF && second > 0xFF : first != 0 && second != 0) {
                bulk_kernels::Store16(w, first);
                w += 1 + static_cast<std::size_t>(first > 0xFF);
                bulk_kernels::Store16(w, second);
                w += 1 + static_cast<std::size_t>(second > 0xFF);
                q += 4;
                continue;
            }
        }
        const std::uint16_t unit = bulk_kernels::Load16(q);
        const std::uint16_t code = t.Encoded[unit];
        // The table has no code for a surrogate half.
        if (code == 0) break;
        if (BeforeAscii && unit < 0x80 && uEnd - q >= 16 &&
            ((bulk_kernels::Load64(q) | bulk_kernels::Load64(q + 8)) & 0xFF80FF80FF80FF80u) == 0) {
            break;
        }
        bulk_kernels::Store16(w, code);
        w += 1 + static_cast<std::size_t>(code > 0xFF);
        q += 2;
    }
    u = q;
    o = w;
}

// ISO-2022-JP's ASCII (not SO, SI and ESC, which it cannot write) and its
// two-byte codes (EUC-JP's of JIS X 0208 less their high bits), with the
// escape sequences between them, as the step writes them, from the units at
// `u` into `o` up to `oEnd`; the rest (Roman, the katakana, what it lacks)
// is left to the step.
inline void Iso2022JpCodes(const TMultiByteTables& eucJp, standard::TIso2022Jp::TEncoderState& state,
                           const std::uint8_t*& u, const std::uint8_t* uEnd, std::uint8_t*& o, std::uint8_t* oEnd) {
    using TMode = standard::TIso2022Jp::TMode;
    const std::uint8_t* q = u;
    std::uint8_t* w = o;
    TMode mode = state.Mode;
    while (uEnd - q >= 2 && oEnd - w >= 5) {
        const std::uint16_t unit = bulk_kernels::Load16(q);
        if (unit < 0x80) {
            if (unit == 0x0E || unit == 0x0F || unit == 0x1B || mode == TMode::Roman) break;
            if (mode == TMode::TwoByte) w = std::copy_n("\x1B(B", 3, w);
            mode = TMode::Ascii;
            *w++ = static_cast<std::uint8_t>(unit);
        } else {
            const std::uint16_t code = eucJp.Encoded[unit];
            if ((code & 0xFF) < 0xA1 || code < 0xA100) break;
            if (mode != TMode::TwoByte) w = std::copy_n("\x1B$B", 3, w);
            mode = TMode::TwoByte;
            bulk_kernels::Store16(w, code & 0x7F7F);
            w += 2;
        }
        q += 2;
    }
    u = q;
    o = w;
    state.Mode = mode;
}

// The codec's run over units: its direct table's, or ISO-2022-JP's.
template <class TCodec, bool BeforeAscii>
inline void CodesRun(const TMultiByteTables& t, typename TCodec::TEncoderState& state, const std::uint8_t*& u,
                     const std::uint8_t* uEnd, std::uint8_t*& o, std::uint8_t* oEnd) {
    if constexpr (TCodec::kCodec == standard::TMultiByteCodec::Iso2022Jp) {
        Iso2022JpCodes(t, state, u, uEnd, o, oEnd);
    } else {
        (void)state;
        EncodedRun<BeforeAscii>(t, u, uEnd, o, oEnd);
    }
}

// The characters that the codec's run writes, from UTF-8 or UTF-16LE at
// `p`; true where it read UTF-8 past a character that the step must write,
// so that reading it again would be wasted.
template <class TCodec, bool FromUtf8>
inline bool TableStretch(const TLoopContext& c, typename TCodec::TEncoderState& state, const std::uint8_t*& p,
                         const std::uint8_t* inEnd, std::uint8_t*& o, std::uint8_t* outEnd, std::size_t reach,
                         const std::uint8_t*& stepsUntil) {
    const TMultiByteTables& t = *c.MultiByte;
    if constexpr (FromUtf8) {
        // A unit is two bytes at most (five with ISO-2022-JP's escapes),
        // from a byte of UTF-8 at least.
        std::uint8_t scratch[2 * kStretchUnits];
        const TUnitStretch units = Utf8ToUnits(
            *c.Kernels, p, inEnd, std::min(reach, static_cast<std::size_t>(outEnd - o) / 5), scratch, stepsUntil);
        const std::uint8_t* u = scratch;
        CodesRun<TCodec, false>(t, state, u, units.Units, o, outEnd);
        if (u == units.Units) {
            p = units.In;
            return false;
        }
        p += Utf8LengthOf(scratch, u);
        return true;
    } else {
        CodesRun<TCodec, true>(t, state, p, inEnd, o, outEnd);
        return false;
    }
}

// A run of ASCII that ISO-2022-JP in its ASCII mode writes as it stands:
// not SO, SI and ESC, which it cannot write; how many code points.
template <bool FromUtf8>
inline std::size_t Iso2022JpAscii(const TLoopContext& c, const std::uint8_t* p, const std::uint8_t* inEnd,
                                  std::uint8_t* o, std::uint8_t* outEnd) {
    std::size_t n = AsciiRun<FromUtf8, true>(c, p, inEnd, o, outEnd);
    for (std::size_t i = 0; i < n; ++i) {
        if (o[i] == 0x1B || o[i] == 0x0E || o[i] == 0x0F) n = i;
    }
    return n;
}

// Whether the codec's run writes anything in the encoder's state.
template <class TCodec>
inline bool TableWrites(const typename TCodec::TEncoderState& state) {
    if constexpr (TCodec::kCodec == standard::TMultiByteCodec::Iso2022Jp) {
        return state.Mode != standard::TIso2022Jp::TMode::Roman;
    } else {
        return true;
    }
}

template <class TCodec, bool FromUtf8>
TUtfAdvance Encode(const TLoopContext& c, const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                   std::uint8_t* outEnd, bool last) {
    constexpr bool kSeven = TCodec::kCodec == standard::TMultiByteCodec::Iso2022Jp;
    auto& state = EncoderOf<TCodec>(c);
    const std::uint8_t* stepsUntil = in;
    std::size_t reach = kStretchUnits;
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    while (p < inEnd) {
        if (outEnd - o < kEncodeRoom) return {p, o, TStop::OutputFull};
        std::size_t ascii = 0;
        if constexpr (kSeven) {
            if (state.Mode == standard::TIso2022Jp::TMode::Ascii)
                ascii = Iso2022JpAscii<FromUtf8>(c, p, inEnd, o, outEnd);
        } else {
            ascii = AsciiRun<FromUtf8, true>(c, p, inEnd, o, outEnd);
        }
        if (ascii != 0) {
            p += ascii * (FromUtf8 ? 1 : 2);
            o += ascii;
            continue;
        }
        if (p >= stepsUntil && TableWrites<TCodec>(state)) {
            const std::uint8_t* const from = p;
            const bool cut = TableStretch<TCodec, FromUtf8>(c, state, p, inEnd, o, outEnd, reach, stepsUntil);
            const auto took = static_cast<std::size_t>(p - from);
            reach = cut ? std::max(kLeastReach, 2 * took) : std::min(kStretchUnits, 2 * reach);
            if (p != from) continue;
        }
        const TPointRead read = ReadOne<FromUtf8>(p, inEnd, last);
        if (read.Stop != TStop::Done) return {p, o, read.Stop, read.Kind, read.Used};
        if (!EncodeStep<TCodec>(c, state, read.CodePoint, o)) {
            return {p, o, TStop::Unencodable, TMalformedKind::Truncated, read.Used, read.CodePoint};
        }
        p += read.Used;
    }
    return {p, o, TStop::Done};
}

// UTF-32 once its mark is written: blocks without surrogate halves through
// the kernels, the rest a code point at a time through the step.
template <TUtf32Form Form, bool FromUtf8>
TUtfAdvance EncodeUtf32(const TLoopContext& c, const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                        std::uint8_t* outEnd, bool last) {
    using TCodec = standard::TUtf32<Form>;
    auto& state = EncoderOf<TCodec>(c);
    constexpr bool kBig = Form == TUtf32Form::Big;
    const std::uint8_t* stepsUntil = in;
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    while (p < inEnd) {
        if (outEnd - o < kEncodeRoom) return {p, o, TStop::OutputFull};
        if (state.Started && p >= stepsUntil) {
            bulk_kernels::TAdvance fast{p, o};
            if constexpr (FromUtf8) {
                std::uint8_t scratch[2 * kStretchUnits];
                const TUnitStretch units =
                    Utf8ToUnits(*c.Kernels, p, inEnd, static_cast<std::size_t>(outEnd - o) / 4, scratch, stepsUntil);
                const bulk_kernels::TAdvance values = c.Kernels->Utf16ToUtf32(scratch, units.Units, o, outEnd, kBig);
                fast = {units.In,
                        bulk_kernels::Utf16ToUtf32Scalar(values.In, units.Units, values.Out, outEnd, kBig).Out};
            } else {
                fast = c.Kernels->Utf16ToUtf32(p, inEnd, o, outEnd, kBig);
            }
            if (fast.In != p) {
                p = fast.In;
                o = fast.Out;
                continue;
            }
        }
        const TPointRead read = ReadOne<FromUtf8>(p, inEnd, last);
        if (read.Stop != TStop::Done) return {p, o, read.Stop, read.Kind, read.Used};
        o += TCodec::Encode(state, read.CodePoint, o);
        p += read.Used;
    }
    return {p, o, TStop::Done};
}

// --- The list ----------------------------------------------------------------------

template <class TCodec>
void ResetDecoder(TCodecStates& states) {
    new (states.Decoder) typename TCodec::TDecoderState{};
}

template <class TCodec>
void ResetEncoder(TCodecStates& states) {
    new (states.Encoder) typename TCodec::TEncoderState{};
}

template <class TCodec>
std::size_t Finish(TCodecStates& states, std::uint8_t* out) {
    static_assert(TCodec::kMaxEncoded <= kMaxFinish);
    return TCodec::Finish(StateIn<typename TCodec::TEncoderState>(states.Encoder), out);
}

template <class TCodec>
constexpr TMultiByteLoops LoopsOf() {
    return {&Decode<TCodec, true>, &Decode<TCodec, false>, &Encode<TCodec, true>, &Encode<TCodec, false>,
            &ResetDecoder<TCodec>, &ResetEncoder<TCodec>,  &Finish<TCodec>};
}

template <TUtf32Form Form>
constexpr TMultiByteLoops Utf32LoopsOf() {
    using TCodec = standard::TUtf32<Form>;
    return {&DecodeUtf32<Form, true>, &DecodeUtf32<Form, false>, &EncodeUtf32<Form, true>, &EncodeUtf32<Form, false>,
            &ResetDecoder<TCodec>,    &ResetEncoder<TCodec>,     &Finish<TCodec>};
}

}  // namespace

const TMultiByteLoops& MultiByteLoopsFor(standard::TMultiByteCodec codec) {
    using standard::TMultiByteCodec;
    static constexpr TMultiByteLoops kLoops[] = {
        LoopsOf<standard::TShiftJis>(),     LoopsOf<standard::TEucJp>(),        LoopsOf<standard::TIso2022Jp>(),
        LoopsOf<standard::TGbk>(),          LoopsOf<standard::TGb18030>(),      LoopsOf<standard::TBig5>(),
        LoopsOf<standard::TEucKr>(),        Utf32LoopsOf<TUtf32Form::Little>(), Utf32LoopsOf<TUtf32Form::Big>(),
        Utf32LoopsOf<TUtf32Form::Marked>(),
    };
    static_assert(std::size(kLoops) == static_cast<std::size_t>(TMultiByteCodec::Utf32) + 1);
    return kLoops[static_cast<std::size_t>(codec)];
}

}  // namespace wrenfold::bulk_standard
