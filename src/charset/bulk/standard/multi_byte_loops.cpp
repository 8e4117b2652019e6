#include "charset/bulk/standard/multi_byte_loops.h"

#include <algorithm>
#include <new>
#include <string>
#include <type_traits>

#include "charset/bulk/dispatch.h"
#include "charset/bulk/standard/multi_byte_tables.h"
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
// UTF-16 units that a stretch through a scratch buffer holds.
constexpr std::size_t kScratchUnits = 1024;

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

template <class TCodec, bool ToUtf8>
TUtfAdvance Decode(const TLoopContext& c, const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                   std::uint8_t* outEnd, bool last) {
    auto& state = DecoderOf<TCodec>(c);
    const TMultiByteTables* const tables = c.MultiByte;
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    while (p < inEnd) {
        if (outEnd - o < kDecodeRoom) return {p, o, TStop::OutputFull};
        if constexpr (TCodec::kAsciiIsItself) {
            const std::size_t ascii = AsciiRun<ToUtf8, false>(c, p, inEnd, o, outEnd);
            if (ascii != 0) {
                p += ascii;
                o += ascii * (ToUtf8 ? 1 : 2);
                continue;
            }
        }
        if (tables != nullptr) {
            if (const std::uint16_t cp = tables->Single[*p]) {
                o = PutPoint<ToUtf8>(o, cp);
                ++p;
                continue;
            }
            if (inEnd - p >= 2) {
                if (const std::uint16_t cp = tables->Pair[*p << 8 | p[1]]) {
                    o = PutPoint<ToUtf8>(o, cp);
                    p += 2;
                    continue;
                }
            }
        }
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

// UTF-16 units that are no surrogate half, from `units` to `unitsEnd`, as
// UTF-8: the kernels' blocks, then the units they leave one by one (`o`
// has three bytes of room a unit).
inline std::uint8_t* PlainUnitsToUtf8(const TLoopContext& c, const std::uint8_t* units, const std::uint8_t* unitsEnd,
                                      std::uint8_t* o, std::uint8_t* outEnd) {
    bulk_kernels::TAdvance fast = c.Kernels->Utf16ToUtf8(units, unitsEnd, o, outEnd);
    fast = bulk_kernels::Utf16ToUtf8Scalar(fast.In, unitsEnd, fast.Out, outEnd);
    o = fast.Out;
    for (const std::uint8_t* u = fast.In; u < unitsEnd; u += 2) o = PutPoint<true>(o, bulk_kernels::Load16(u));
    return o;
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
                std::uint8_t scratch[2 * kScratchUnits];
                const std::size_t values = std::min(
                    {static_cast<std::size_t>(inEnd - p) / 4, static_cast<std::size_t>(outEnd - o) / 3, kScratchUnits});
                const bulk_kernels::TAdvance units =
                    c.Kernels->Utf32ToUtf16(p, p + 4 * values, scratch, scratch + sizeof scratch, state.Big);
                fast = {units.In, PlainUnitsToUtf8(c, scratch, units.Out, o, outEnd)};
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

template <class TCodec, bool FromUtf8>
TUtfAdvance Encode(const TLoopContext& c, const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                   std::uint8_t* outEnd, bool last) {
    auto& state = EncoderOf<TCodec>(c);
    const TMultiByteTables* const tables = c.MultiByte;
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    while (p < inEnd) {
        if (outEnd - o < kEncodeRoom) return {p, o, TStop::OutputFull};
        if constexpr (TCodec::kAsciiIsItself) {
            const std::size_t ascii = AsciiRun<FromUtf8, true>(c, p, inEnd, o, outEnd);
            if (ascii != 0) {
                p += ascii * (FromUtf8 ? 1 : 2);
                o += ascii;
                continue;
            }
        }
        const TPointRead read = ReadOne<FromUtf8>(p, inEnd, last);
        if (read.Stop != TStop::Done) return {p, o, read.Stop, read.Kind, read.Used};
        const char32_t cp = read.CodePoint;
        const std::uint16_t code = tables != nullptr && cp <= 0xFFFF ? tables->Encoded[cp] : 0;
        if (code > 0xFF) {
            o[0] = static_cast<std::uint8_t>(code >> 8);
            o[1] = static_cast<std::uint8_t>(code);
            o += 2;
        } else if (code != 0) {
            *o++ = static_cast<std::uint8_t>(code);
        } else if (!EncodeStep<TCodec>(c, state, cp, o)) {
            return {p, o, TStop::Unencodable, TMalformedKind::Truncated, read.Used, cp};
        }
        p += read.Used;
    }
    return {p, o, TStop::Done};
}

// A well-formed stretch of UTF-8 from `p` as UTF-32, by way of UTF-16 units
// in a scratch buffer (the kernels stop before a sequence of four bytes,
// which the step takes); where it stopped, or `p` where the stretch is not
// well-formed or too short to be worth it.
inline bulk_kernels::TAdvance Utf8StretchToUtf32(const TLoopContext& c, const std::uint8_t* p,
                                                 const std::uint8_t* inEnd, std::uint8_t* o, std::uint8_t* outEnd,
                                                 bool big, const std::uint8_t*& stepsUntil) {
    const std::uint8_t* e =
        p + std::min({static_cast<std::size_t>(inEnd - p), static_cast<std::size_t>(outEnd - o) / 4, kScratchUnits});
    while (e > p && e < inEnd && (*e & 0xC0) == 0x80) --e;
    if (e - p < 16) return {p, o};
    if (!c.Kernels->Utf8WellFormed(p, static_cast<std::size_t>(e - p))) {
        stepsUntil = e;
        return {p, o};
    }
    std::uint8_t scratch[2 * kScratchUnits];
    bulk_kernels::TAdvance units = c.Kernels->Utf8ToUtf16(p, e, scratch, scratch + sizeof scratch);
    units = bulk_kernels::Utf8ToUtf16Scalar(units.In, e, units.Out, scratch + sizeof scratch);
    const bulk_kernels::TAdvance values = c.Kernels->Utf16ToUtf32(scratch, units.Out, o, outEnd, big);
    return {units.In, bulk_kernels::Utf16ToUtf32Scalar(values.In, units.Out, values.Out, outEnd, big).Out};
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
                fast = Utf8StretchToUtf32(c, p, inEnd, o, outEnd, kBig, stepsUntil);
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
