#pragma once

// The bulk path's loops for the standard UTF-8 and UTF-16LE: whole runs of
// ASCII through the dispatched ASCII kernels, every other code point through
// the same step that the standard reader takes, so that failures, their
// kinds and the bytes they take are the reader's.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <string>

#include "charset/bulk/kernels/single_byte/inverse_table.h"
#include "charset/bulk/kernels/single_byte/single_byte.h"
#include "charset/bulk/kernels/utf16_surrogates/utf16_surrogates.h"
#include "charset/bulk/kernels/utf8_check/utf8_check.h"
#include "charset/standard.h"
#include "charset/standard/codec.h"
#include "charset/standard/utf16.h"
#include "charset/standard/utf8.h"
#include "charset/standard/tables/standard_tables.h"

namespace wrenfold::bulk_dispatch {
struct TKernels;
}

namespace wrenfold::standard {
class TStandardUtf7Writer;
}

namespace wrenfold::bulk_standard {

struct TMultiByteTables;
struct TCodecStates;

enum class TStop : std::uint8_t {
    Done,         // all the input taken
    OutputFull,   // less room than one more code point needs
    NeedMore,     // the input ends inside a code point and more may come
    Failed,       // `In` begins bytes that the reader refuses
    Unencodable,  // `In` begins a code point that the writer cannot write
};

struct TUtfAdvance {
    const std::uint8_t* In;
    std::uint8_t* Out;
    TStop Stop = TStop::Done;
    // Failed: the reader's kind and the bytes its refusal takes;
    // Unencodable: the code point and the bytes it was read from.
    TMalformedKind Kind = TMalformedKind::Truncated;
    std::uint8_t Used = 0;
    char32_t CodePoint = 0;
};

inline std::uint8_t* PutUnit(std::uint8_t* out, char32_t unit) {
    out[0] = static_cast<std::uint8_t>(unit & 0xFF);
    out[1] = static_cast<std::uint8_t>(unit >> 8);
    return out + 2;
}

// One code point read: its value and length, or where the loop stops.
struct TPointRead {
    TStop Stop = TStop::Done;
    char32_t CodePoint = 0;
    std::uint8_t Used = 0;
    TMalformedKind Kind = TMalformedKind::Truncated;
};

inline TPointRead ReadUtf16Le(const std::uint8_t* p, const std::uint8_t* inEnd, bool last) {
    if (inEnd - p < 2)
        return last ? TPointRead{TStop::Failed, 0, 1, TMalformedKind::Truncated} : TPointRead{TStop::NeedMore};
    const char16_t unit = standard::LoadUnit16(p, standard::TByteOrder::Little);
    if (standard::IsLowSurrogate(unit)) return {TStop::Failed, 0, 2, TMalformedKind::UnpairedSurrogate};
    if (!standard::IsHighSurrogate(unit)) return {TStop::Done, unit, 2};
    if (inEnd - p < 4) {
        return last ? TPointRead{TStop::Failed, 0, 2, TMalformedKind::UnpairedSurrogate} : TPointRead{TStop::NeedMore};
    }
    const char16_t low = standard::LoadUnit16(p + 2, standard::TByteOrder::Little);
    if (!standard::IsLowSurrogate(low)) return {TStop::Failed, 0, 2, TMalformedKind::UnpairedSurrogate};
    return {TStop::Done, standard::JoinSurrogates(unit, low), 4};
}

inline TPointRead ReadUtf8(const std::uint8_t* p, const std::uint8_t* inEnd, bool last) {
    const standard::TUtf8PointStep step = standard::DecodeUtf8Point(p, static_cast<std::size_t>(inEnd - p));
    if (!step.Failed) return {TStop::Done, step.CodePoint, step.Used};
    if (step.Kind == TMalformedKind::Truncated && !last) return {TStop::NeedMore};
    return {TStop::Failed, 0, step.Used, step.Kind};
}

// The charsets that PointByPoint reads and writes.
enum class TPointCodec : std::uint8_t { Utf8, Utf16Le, SingleByte, Utf7 };

struct TLoopContext;
using TUtfLoop = TUtfAdvance (*)(const TLoopContext&, const std::uint8_t*, const std::uint8_t*, std::uint8_t*,
                                 std::uint8_t*, bool);

// What a loop works with: the kernels the converter took when it was made,
// and for a single-byte charset its tables and the writer's UseCharRefs.
struct TLoopContext {
    TPointCodec From = TPointCodec::Utf8;
    TPointCodec To = TPointCodec::Utf16Le;
    const bulk_dispatch::TKernels* Kernels = nullptr;
    const bulk_kernels::TDecodeTable* Decode = nullptr;
    const standard::TStandardTable* Table = nullptr;
    const TInverseTable* Inverse = nullptr;
    bool CharRefs = false;
    // Writing UTF-7: the writer whose run state the loop carries on.
    standard::TStandardUtf7Writer* Utf7 = nullptr;
    // Reading or writing UTF-16BE: the little-endian loop that the
    // swapping loop runs.
    TUtfLoop LittleEndian = nullptr;
    // A multi-byte charset (multi_byte_loops.h): its direct tables, and the
    // states of its decoder and encoder, which the loop carries on.
    const TMultiByteTables* MultiByte = nullptr;
    TCodecStates* States = nullptr;
};

// Room a single-byte writer's step needs: a reference of six digits.
inline constexpr std::size_t kRoomForReference = 12;

// Room a call needs to make progress: one code point, as four bytes.
inline constexpr std::size_t kRoomForOne = 4;

// UTF-16LE to the standard UTF-7: the system's block writer by RFC 2152's
// rules, on the writer's run state, wherever no bits are held and no
// surrogate half comes; the writer's own step elsewhere.
TUtfAdvance Utf16ToUtf7(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                        std::uint8_t* out, std::uint8_t* outEnd, bool last);

// UTF-8 to the standard UTF-7: well-formed stretches as UTF-16 units in a
// scratch buffer, written as Utf16ToUtf7 writes them; the reader's and the
// writer's own steps elsewhere.
TUtfAdvance Utf8ToUtf7(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                       std::uint8_t* out, std::uint8_t* outEnd, bool last);

// The standard UTF-7 to UTF-16LE and to UTF-8 (utf7_reads.cpp): direct
// text and runs through the UTF-7 kernels, the reader's own steps on the
// position that the context's states carry wherever they differ.
TUtfAdvance Utf7ToUtf16(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                        std::uint8_t* out, std::uint8_t* outEnd, bool last);
TUtfAdvance Utf7ToUtf8(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                       std::uint8_t* out, std::uint8_t* outEnd, bool last);

// UTF-16BE read or written through the context's little-endian loop: the
// input's units swapped into a buffer a piece at a time, or the output's
// swapped in place a piece at a time, so that every stop, failure and
// offset is the little-endian loop's, at the same bytes.
TUtfAdvance FromBigEndian(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                          std::uint8_t* out, std::uint8_t* outEnd, bool last);
TUtfAdvance ToBigEndian(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                        std::uint8_t* out, std::uint8_t* outEnd, bool last);
// "utf-16" read or written through the little-endian loop: a leading mark
// read (and dropped) to choose the order, big-endian without one; the
// little-endian mark written before the first code point's bytes.
TUtfAdvance FromMarked(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                       std::uint8_t* out, std::uint8_t* outEnd, bool last);
TUtfAdvance ToMarked(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                     std::uint8_t* outEnd, bool last);

// With `last`, input that ends inside a code point is refused as the reader
// refuses it at the end of its stream.
TUtfAdvance Utf8ToUtf16(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                        std::uint8_t* out, std::uint8_t* outEnd, bool last);
TUtfAdvance Utf16ToUtf8(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                        std::uint8_t* out, std::uint8_t* outEnd, bool last);
// A standard single-byte charset to UTF-16LE and back.
TUtfAdvance SingleByteToUtf16(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                              std::uint8_t* out, std::uint8_t* outEnd, bool last);
TUtfAdvance Utf16ToSingleByte(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                              std::uint8_t* out, std::uint8_t* outEnd, bool last);
// Any other pair of standard UTF-8, UTF-16LE and single-byte charsets, and
// any of them to UTF-7 (context.From and context.To): ASCII runs through the
// ASCII kernels (not to UTF-7, where ASCII is not all direct), the rest a
// code point at a time through the reader's step and the writer's.
TUtfAdvance PointByPoint(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                         std::uint8_t* out, std::uint8_t* outEnd, bool last);

}  // namespace wrenfold::bulk_standard

namespace wrenfold::bulk_standard {

// A code point into a standard single-byte charset, as its writer writes it
// (with char refs, a reference where it has no byte); false where it is
// refused.
inline bool WriteSingleByte(const TLoopContext& c, char32_t cp, std::uint8_t*& o) {
    std::uint8_t byte = 0;
    if (cp < 0x10000 && c.Inverse->Find(static_cast<char16_t>(cp), byte)) {
        *o++ = byte;
    } else if (c.CharRefs) {
        const std::string ref = standard::CharRef(cp);
        o = std::copy(ref.begin(), ref.end(), o);
    } else {
        return false;
    }
    return true;
}

// A standard single-byte charset to UTF-8 and back, by way of UTF-16 units
// in a scratch buffer through the table kernels and the UTF-8 kernels
// (single_byte_utf8.cpp).
TUtfAdvance SingleByteToUtf8(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                             std::uint8_t* out, std::uint8_t* outEnd, bool last);
TUtfAdvance Utf8ToSingleByte(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                             std::uint8_t* out, std::uint8_t* outEnd, bool last);

}  // namespace wrenfold::bulk_standard
