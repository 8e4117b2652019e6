/*
 * Converts between UTF-8, UTF-16LE, UTF-7 and single-byte charsets, for the most part by giving
 * long runs to fast kernels and the rest to code point steps. Each loop checks the room for one
 * more character before it goes on, so it stops for room between characters and never inside one.
 * The returned TUtfAdvance holds the first byte not taken, the end of the output and the reason
 * for the stop; on a failure, the refused bytes are not yet skipped but counted in Used. The UTF-8
 * to UTF-7 loop feeds stretches of units to the UTF-16 one, and both keep their base64 state in
 * the writer that the context names.
 */
#include "charset/bulk/standard/standard_utf.h"

#include <algorithm>
#include <string>

#include "charset/bulk/dispatch.h"
#include "charset/bulk/kernels/single_byte/single_byte.h"
#include "charset/bulk/standard/utf16_stretches.h"

#include "charset/standard/codec.h"
#include "charset/standard/utf16.h"
#include "charset/standard/utf7.h"
#include "charset/bulk/kernels/utf7_write/utf7_write.h"
#include "charset/standard/utf8.h"

namespace wrenfold::bulk_standard {

namespace {

using standard::IsHighSurrogate;
using standard::IsLowSurrogate;

}  // namespace

// Three ways forward, tried in this order: ASCII runs are widened, checked stretches go through
// the kernel, and anything else is decoded step by step. The last one also finds the exact place
// and kind of a failure, which the check of a whole stretch does not give.
TUtfAdvance Utf8ToUtf16(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                        std::uint8_t* out, std::uint8_t* outEnd, bool last) {
    const bulk_dispatch::TKernels& kernels = *context.Kernels;
    // Where a check found an ill-formed stretch: steps up to its end, so
    // that no byte is checked twice.
    constexpr std::size_t kStretch = 4096;
    // The stretch path is used only where the check has a form other than the scalar one;
    // otherwise non-ASCII text goes through the steps.
    const bool vectorCheck = kernels.Utf8WellFormed != &Utf8WellFormedScalar;
    const std::uint8_t* stepsUntil = in;
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    while (p < inEnd) {
        const auto room = static_cast<std::size_t>(outEnd - o);
        if (room < kRoomForOne) return {p, o, TStop::OutputFull};
        // Inside a stretch that failed its check, ASCII takes the steps too, until p has passed
        // its end.
        if (p >= stepsUntil) {
            if (*p < 0x80) {
                const std::size_t count = std::min(static_cast<std::size_t>(inEnd - p), room / 2);
                const std::size_t taken = kernels.AsciiWiden(p, count, o, 0);
                p += taken;
                o += 2 * taken;
                continue;
            }
            if (vectorCheck) {
                // A well-formed stretch that ends where a sequence begins goes
                // through the system's kernel, which reads sequences of one to
                // three bytes as the standard reads well-formed ones, and stops
                // before one of four bytes (two bytes of room a byte at most).
                const std::uint8_t* e = p + std::min({static_cast<std::size_t>(inEnd - p), kStretch, room / 2});
                while (e > p && e < inEnd && (*e & 0xC0) == 0x80) --e;
                // The end was moved back to where a sequence begins: if it fell before the AC of
                // E2 82 AC, it went back over 82 to E2. At the input's end it is not moved, so a
                // cut sequence there fails the check and reaches the steps.
                if (e - p >= 16) {
                    if (kernels.Utf8WellFormed(p, static_cast<std::size_t>(e - p))) {
                        bulk_kernels::TAdvance fast = kernels.Utf8ToUtf16(p, e, o, outEnd);
                        // The kernel may take nothing, so the scalar form gets a try. If that
                        // takes nothing either, as before a four-byte sequence, control falls to
                        // the steps, which move at least one code point or return; the loop cannot
                        // stand still.
                        if (fast.In == p) fast = bulk_kernels::Utf8ToUtf16Scalar(p, e, o, outEnd);
                        if (fast.In != p) {
                            p = fast.In;
                            o = fast.Out;
                            continue;
                        }
                    } else {
                        stepsUntil = e;
                    }
                }
            }
        }
        // Code points one after the other, until ASCII again.
        do {
            // The first pass needs no check of the room, since the outer loop has just made it;
            // later passes are checked in the loop's condition.
            const standard::TUtf8PointStep step = standard::DecodeUtf8Point(p, static_cast<std::size_t>(inEnd - p));
            if (step.Failed) {
                // A sequence cut by the end of the input is a failure only when nothing more will
                // come.
                if (step.Kind == TMalformedKind::Truncated && !last) return {p, o, TStop::NeedMore};
                return {p, o, TStop::Failed, step.Kind, step.Used};
            }
            const char32_t cp = step.CodePoint;
            if (cp < 0x10000) {
                o = PutUnit(o, cp);
            } else {
                // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give 0xD83D and its
                // lower ten, 0x200, give 0xDE00.
                o = PutUnit(o, 0xD800 + ((cp - 0x10000) >> 10));
                o = PutUnit(o, 0xDC00 + ((cp - 0x10000) & 0x3FF));
            }
            // With the vector check in use, the steps end as soon as p reaches stepsUntil, so the
            // next stretch gets its own check. Without it they run on until ASCII.
            p += step.Used;
        } while (p < inEnd && (*p >= 0x80 || p < stepsUntil) &&
                 outEnd - o >= static_cast<std::ptrdiff_t>(kRoomForOne) && !(vectorCheck && p >= stepsUntil));
    }
    return {p, o, TStop::Done};
}

// ASCII runs are narrowed, stretches without surrogates go through the plain kernel, and
// ReadUtf16Le takes what is left: pairs, lone halves and short remainders.
TUtfAdvance Utf16ToUtf8(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                        std::uint8_t* out, std::uint8_t* outEnd, bool last) {
    const bulk_dispatch::TKernels& kernels = *context.Kernels;
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    while (p < inEnd) {
        const auto room = static_cast<std::size_t>(outEnd - o);
        if (room < kRoomForOne) return {p, o, TStop::OutputFull};
        // A single byte is half a unit: it waits for its other half, or is refused as truncated
        // when the text ends here.
        if (inEnd - p < 2) {
            if (!last) return {p, o, TStop::NeedMore};
            return {p, o, TStop::Failed, TMalformedKind::Truncated, 1};
        }
        const char16_t unit = standard::LoadUnit16(p, standard::TByteOrder::Little);
        if (unit < 0x80) {
            // An ASCII unit takes two bytes in and one out, so the input is counted in units and
            // the room in bytes.
            const std::size_t count = std::min(static_cast<std::size_t>(inEnd - p) / 2, room);
            const std::size_t taken = kernels.AsciiNarrow(p, count, o, 0);
            p += 2 * taken;
            o += taken;
            continue;
        }
        // A stretch without surrogate halves goes through the system's
        // conversion, which writes every other unit as the standard does
        // (three bytes of room a unit at most), up to the first half.
        const std::size_t stretch = std::min(static_cast<std::size_t>(inEnd - p) / 2, room / 3);
        // Stretches under eight units go through the step below, as does a stretch whose first
        // unit the kernel will not take.
        if (stretch >= 8) {
            const bulk_kernels::TAdvance fast = kernels.Utf16ToUtf8Plain(p, p + 2 * stretch, o, outEnd);
            if (fast.In != p) {
                p = fast.In;
                o = fast.Out;
                continue;
            }
        }
        // A lone last byte after a high half is not its partner either.
        const TPointRead read = ReadUtf16Le(p, inEnd, last);
        if (read.Stop != TStop::Done) return {p, o, read.Stop, read.Kind, read.Used};
        std::uint8_t bytes[standard::kUtf8MaxLength];
        const std::size_t n = standard::EncodeUtf8Point(read.CodePoint, bytes);
        std::copy_n(bytes, n, o);
        o += n;
        p += read.Used;
    }
    return {p, o, TStop::Done};
}

// Each byte is a character or a failure by itself, so nothing can be cut short and the last flag
// is not needed. SingleByteToUtf8 calls this too, with its scratch buffer as the output.
TUtfAdvance SingleByteToUtf16(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                              std::uint8_t* out, std::uint8_t* outEnd, bool /*last*/) {
    const bulk_dispatch::TKernels& kernels = *context.Kernels;
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    while (p < inEnd) {
        if (outEnd - o < static_cast<std::ptrdiff_t>(kRoomForOne)) return {p, o, TStop::OutputFull};
        // Every standard table reads 0x00-0x7F as themselves.
        const std::size_t ascii = kernels.AsciiWiden(
            p, std::min(static_cast<std::size_t>(inEnd - p), static_cast<std::size_t>(outEnd - o) / 2), o, 0);
        p += ascii;
        o += 2 * ascii;
        // The kernel reads the Decode tables, while the steps below read the charset's own table,
        // which tells U+0000 from an undefined byte.
        bulk_kernels::TAdvance fast = kernels.SingleByteToUtf16(*context.Decode, p, inEnd, o, outEnd);
        if (fast.In == p) fast = bulk_kernels::SingleByteToUtf16Scalar(*context.Decode, p, inEnd, o, outEnd);
        p = fast.In;
        o = fast.Out;
        // The block the kernel stopped before (a byte without character,
        // or U+0000, which its vector form stops at too), byte by byte.
        for (int k = 0; k < 16 && p < inEnd && outEnd - o >= 2; ++k, ++p) {
            const std::uint16_t cp = (*context.Table)[*p];
            // The units before the refused byte are already written; p stays on that byte, and
            // Used tells the caller to skip one.
            if (cp == standard::kUndefined) return {p, o, TStop::Failed, TMalformedKind::NoCharacter, 1};
            o = PutUnit(o, cp);
        }
    }
    return {p, o, TStop::Done};
}

// Each round narrows an ASCII run, gives the rest to the inverse table's kernel, and then steps
// over at most eight code points before the kernel gets another try. Utf8ToSingleByte runs its
// stretches through here as well.
TUtfAdvance Utf16ToSingleByte(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                              std::uint8_t* out, std::uint8_t* outEnd, bool last) {
    const bulk_dispatch::TKernels& kernels = *context.Kernels;
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    while (p < inEnd) {
        if (outEnd - o < static_cast<std::ptrdiff_t>(kRoomForReference)) return {p, o, TStop::OutputFull};
        const std::size_t ascii = kernels.AsciiNarrow(
            p, std::min(static_cast<std::size_t>(inEnd - p) / 2, static_cast<std::size_t>(outEnd - o)), o, 0);
        p += 2 * ascii;
        o += ascii;
        bulk_kernels::TAdvance fast = kernels.Utf16ToSingleByte(*context.Inverse, p, inEnd, o, outEnd);
        if (fast.In == p) fast = bulk_kernels::Utf16ToSingleByteScalar(*context.Inverse, p, inEnd, o, outEnd);
        p = fast.In;
        o = fast.Out;
        // The block the kernel stopped before, unit by unit.
        for (int k = 0; k < 8 && p < inEnd && outEnd - o >= static_cast<std::ptrdiff_t>(kRoomForReference); ++k) {
            const TPointRead read = ReadUtf16Le(p, inEnd, last);
            if (read.Stop != TStop::Done) return {p, o, read.Stop, read.Kind, read.Used};
            const char32_t cp = read.CodePoint;
            const std::uint8_t used = read.Used;
            // WriteSingleByte moves o itself when it can write the code point. When it cannot, p
            // stays before the code point and Used covers its whole length, four bytes for a pair.
            // The kind is only a filler here: Fail reports an unencodable code point by its value.
            if (!WriteSingleByte(context, cp, o))
                return {p, o, TStop::Unencodable, TMalformedKind::Truncated, used, cp};
            p += used;
        }
    }
    return {p, o, TStop::Done};
}

namespace {

// Reads one code point without moving p; the caller adds Used once the point is written. It must
// not be called at the end of the input, because the single-byte case reads a byte at once.
inline TPointRead ReadPoint(const TLoopContext& c, const std::uint8_t* p, const std::uint8_t* inEnd, bool last) {
    switch (c.From) {
    case TPointCodec::Utf8: return ReadUtf8(p, inEnd, last);
    case TPointCodec::Utf16Le: return ReadUtf16Le(p, inEnd, last);
    // PickPointByPoint never sets UTF-7 as the source, so this case only leads to the refusal at
    // the end.
    case TPointCodec::Utf7: break;
    case TPointCodec::SingleByte: {
        const std::uint16_t cp = (*c.Table)[*p];
        if (cp == standard::kUndefined) return {TStop::Failed, 0, 1, TMalformedKind::NoCharacter};
        return {TStop::Done, cp, 1};
    }
    }
    return {TStop::Failed, 0, 1, TMalformedKind::NoCharacter};
}

// The bytes written, or false where the writer cannot write the code point.
inline bool WritePoint(const TLoopContext& c, char32_t cp, std::uint8_t*& o) {
    switch (c.To) {
    case TPointCodec::Utf8: {
        std::uint8_t bytes[standard::kUtf8MaxLength];
        const std::size_t n = standard::EncodeUtf8Point(cp, bytes);
        o = std::copy_n(bytes, n, o);
        return true;
    }
    case TPointCodec::Utf16Le:
        if (cp < 0x10000) {
            o = PutUnit(o, cp);
        } else {
            o = PutUnit(o, 0xD800 + ((cp - 0x10000) >> 10));
            o = PutUnit(o, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        return true;
    // The bytes depend on what the writer still holds from the code points before, so each must be
    // passed once and in the order of the text.
    case TPointCodec::Utf7: o += c.Utf7->EncodeInto(cp, o); return true;
    case TPointCodec::SingleByte: return WriteSingleByte(c, cp, o);
    }
    return false;
}

// The bytes of the smallest unit, which for UTF-8 is one. Only ASCII runs are measured with it,
// where a unit is a whole character.
inline std::size_t WidthOf(TPointCodec codec) { return codec == TPointCodec::Utf16Le ? 2 : 1; }

}  // namespace

// Alternates between the block writer, for units before a surrogate, and the writer's own step.
// While bits are held, the step takes one code point at a time until the writer holds none and a
// block can start again.
TUtfAdvance Utf16ToUtf7(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                        std::uint8_t* out, std::uint8_t* outEnd, bool last) {
    const bulk_dispatch::TKernels& kernels = *context.Kernels;
    standard::TStandardUtf7Writer& writer = *context.Utf7;
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    while (p < inEnd) {
        if (outEnd - o < static_cast<std::ptrdiff_t>(kRoomForReference)) return {p, o, TStop::OutputFull};
        // The units before the first surrogate half through the block
        // writer, from a state that holds no bits; room kept for the
        // characters that its held bytes complete.
        const std::size_t units =
            writer.HoldsBits() ? 0 : kernels.UnitsBeforeSurrogate(p, static_cast<std::size_t>(inEnd - p) / 2);
        // The block writer works on a copy of the writer's state, which has to be handed back
        // afterwards. SetBlockState may write bytes of its own at o, so o must first be moved past
        // the block's bytes.
        if (units > 0) {
            TUtf7WriteState state = writer.BlockState();
            const bulk_utf7::TEncoded encoded = kernels.Utf7EncodeUtf16Standard(
                state, bulk_utf7::SharedBase64Pairs(), p, units, o, static_cast<std::size_t>(outEnd - o) - 2);
            p += 2 * encoded.Units;
            o += encoded.Bytes;
            o += writer.SetBlockState(state, o);
            continue;
        }
        // A code point through the writer's own step: one after which bits
        // are held, a pair, a lone half (refused) or a unit cut short.
        const TPointRead read = ReadUtf16Le(p, inEnd, last);
        if (read.Stop == TStop::NeedMore) return {p, o, TStop::NeedMore};
        if (read.Stop == TStop::Failed) return {p, o, TStop::Failed, read.Kind, read.Used};
        o += writer.EncodeInto(read.CodePoint, o);
        p += read.Used;
    }
    return {p, o, TStop::Done};
}

// Turns UTF-8 into stretches of units for Utf16ToUtf7, and steps through what yields no units.
// Both ways write through the same writer, so a base64 run can go on from one to the other.
TUtfAdvance Utf8ToUtf7(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                       std::uint8_t* out, std::uint8_t* outEnd, bool last) {
    const std::uint8_t* stepsUntil = in;
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    while (p < inEnd) {
        if (outEnd - o < static_cast<std::ptrdiff_t>(kRoomForReference)) return {p, o, TStop::OutputFull};
        if (p >= stepsUntil) {
            // Where the writer stops for room, the place in the UTF-8 from
            // the units it took.
            std::uint8_t scratch[2 * kStretchUnits];
            const TUnitStretch units = Utf8ToUnits(*context.Kernels, p, inEnd, kStretchUnits, scratch, stepsUntil);
            if (units.Units != scratch) {
                // The stretch is complete in itself, whatever follows it in the UTF-8, so the
                // inner loop is told that nothing more comes and does not wait.
                const TUtfAdvance a = Utf16ToUtf7(context, scratch, units.Units, o, outEnd, true);
                o = a.Out;
                if (a.Stop == TStop::Done) {
                    p = units.In;
                    continue;
                }
                return {p + Utf8LengthOf(scratch, a.In), o, a.Stop};
            }
        }
        // The steps also decide about a sequence cut by the end of the input: it waits, or fails
        // if this is the last piece.
        const TPointRead read = ReadUtf8(p, inEnd, last);
        if (read.Stop != TStop::Done) return {p, o, read.Stop, read.Kind, read.Used};
        o += context.Utf7->EncodeInto(read.CodePoint, o);
        p += read.Used;
    }
    return {p, o, TStop::Done};
}

// The general loop: it moves an ASCII run where a kernel fits the two unit widths, then up to 16
// code points through ReadPoint and WritePoint, and tries for ASCII again. The limit of 16 keeps
// one accented letter from sending the whole text through the slow steps.
TUtfAdvance PointByPoint(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                         std::uint8_t* out, std::uint8_t* outEnd, bool last) {
    const bulk_dispatch::TKernels& kernels = *context.Kernels;
    const std::size_t inWidth = WidthOf(context.From);
    const std::size_t outWidth = WidthOf(context.To);
    // Every one of these charsets has 0x00-0x7F as themselves.
    const auto asciiRun = [&](const std::uint8_t* p, std::size_t units, std::uint8_t* o) -> std::size_t {
        // UTF-7 cannot copy ASCII blindly: a plus sign is written as +- and an open base64 run
        // must be ended first, so each character goes through the writer.
        if (context.To == TPointCodec::Utf7) return 0;
        if (inWidth == 1 && outWidth == 1) return kernels.AsciiCopy(p, units, o, 0);
        if (inWidth == 1) return kernels.AsciiWiden(p, units, o, 0);
        if (outWidth == 1) return kernels.AsciiNarrow(p, units, o, 0);
        // From UTF-16 to UTF-16 there is no ASCII kernel, and the code point steps do all the
        // work.
        return 0;
    };
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    while (p < inEnd) {
        if (outEnd - o < static_cast<std::ptrdiff_t>(kRoomForReference)) return {p, o, TStop::OutputFull};
        // Bounded by both sides: 100 bytes of single-byte input with 150 bytes of room for UTF-16
        // give min(100, 75) = 75 units.
        const std::size_t units =
            std::min(static_cast<std::size_t>(inEnd - p) / inWidth, static_cast<std::size_t>(outEnd - o) / outWidth);
        const std::size_t moved = asciiRun(p, units, o);
        p += moved * inWidth;
        o += moved * outWidth;
        // Code points one at a time up to the next ASCII run.
        for (int k = 0; k < 16 && p < inEnd && outEnd - o >= static_cast<std::ptrdiff_t>(kRoomForReference); ++k) {
            const TPointRead read = ReadPoint(context, p, inEnd, last);
            if (read.Stop == TStop::NeedMore) return {p, o, TStop::NeedMore};
            if (read.Stop == TStop::Failed) return {p, o, TStop::Failed, read.Kind, read.Used};
            // A refused code point leaves p in front of it, so the failure is reported at its
            // first byte.
            if (!WritePoint(context, read.CodePoint, o)) {
                return {p, o, TStop::Unencodable, TMalformedKind::Truncated, read.Used, read.CodePoint};
            }
            p += read.Used;
        }
    }
    return {p, o, TStop::Done};
}

}  // namespace wrenfold::bulk_standard
