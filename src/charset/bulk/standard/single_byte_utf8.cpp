/*
 * Converts single-byte charsets to and from UTF-8 by way of short stretches of UTF-16 units in a
 * buffer on the stack. ASCII runs are copied straight across; the rest goes through the UTF-16
 * loops SingleByteToUtf16 and Utf16ToSingleByte, so their table kernels serve here too. Both
 * functions report the place and kind of a stop in terms of their own input, not of the units in
 * between.
 */
#include <algorithm>

#include "charset/bulk/dispatch.h"
#include "charset/bulk/standard/standard_utf.h"
#include "charset/bulk/standard/utf16_stretches.h"

namespace wrenfold::bulk_standard {

// Each round moves either an ASCII run or one stretch. A single ASCII byte before a non-ASCII one
// stays in the stretch, so mixed text does not switch paths at every letter.
TUtfAdvance SingleByteToUtf8(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                             std::uint8_t* out, std::uint8_t* outEnd, bool last) {
    const bulk_dispatch::TKernels& kernels = *context.Kernels;
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    while (p < inEnd) {
        const auto room = static_cast<std::size_t>(outEnd - o);
        if (room < kRoomForOne) return {p, o, TStop::OutputFull};
        // Every standard table reads 0x00-0x7F as themselves.
        if (*p < 0x80 && (inEnd - p < 2 || p[1] < 0x80)) {
            const std::size_t ascii = kernels.AsciiCopy(p, std::min(static_cast<std::size_t>(inEnd - p), room), o, 0);
            p += ascii;
            o += ascii;
            continue;
        }
        // The units that the table gives (never a surrogate half), a stretch
        // at a time, written as UTF-8.
        std::uint8_t scratch[2 * kStretchUnits + kRoomForOne];
        const std::size_t n = std::min({static_cast<std::size_t>(inEnd - p), kStretchUnits, room / 3});
        // The spare kRoomForOne bytes keep the inner loop from stopping for room: after k of n
        // bytes it still has 2 * (n - k) + kRoomForOne left. It can only finish or fail, and the
        // units before a failure are still written out below.
        const TUtfAdvance a = SingleByteToUtf16(context, p, p + n, scratch, scratch + 2 * n + kRoomForOne, last);
        o = PlainUnitsToUtf8(kernels, scratch, a.Out, o, outEnd);
        p = a.In;
        if (a.Stop == TStop::Failed) return {p, o, a.Stop, a.Kind, a.Used};
    }
    return {p, o, TStop::Done};
}

// Stretches go through units and the table kernels; what Utf8ToUnits yields no units for is read
// one code point at a time.
TUtfAdvance Utf8ToSingleByte(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                             std::uint8_t* out, std::uint8_t* outEnd, bool last) {
    const bulk_dispatch::TKernels& kernels = *context.Kernels;
    const std::uint8_t* stepsUntil = in;
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    while (p < inEnd) {
        const auto room = static_cast<std::size_t>(outEnd - o);
        if (room < kRoomForReference) return {p, o, TStop::OutputFull};
        if (*p < 0x80 && (inEnd - p < 2 || p[1] < 0x80)) {
            const std::size_t ascii = kernels.AsciiCopy(p, std::min(static_cast<std::size_t>(inEnd - p), room), o, 0);
            p += ascii;
            o += ascii;
            continue;
        }
        if (p >= stepsUntil) {
            // A well-formed stretch as units, which the table kernels write;
            // where they stop, the place in the UTF-8 from the units taken.
            std::uint8_t scratch[2 * kStretchUnits];
            const TUnitStretch units = Utf8ToUnits(kernels, p, inEnd, kStretchUnits, scratch, stepsUntil);
            if (units.Units != scratch) {
                const TUtfAdvance a = Utf16ToSingleByte(context, scratch, units.Units, o, outEnd, true);
                o = a.Out;
                if (a.Stop == TStop::Done) {
                    p = units.In;
                    continue;
                }
                // The units taken are measured back into UTF-8 bytes: if U+00E9 and U+20AC were
                // written before the stop, p moves by 2 + 3 = 5.
                p += Utf8LengthOf(scratch, a.In);
                if (a.Stop != TStop::Unencodable) return {p, o, a.Stop};
                return {p, o, a.Stop, a.Kind, static_cast<std::uint8_t>(Utf8LengthOf(a.In, a.In + 2)), a.CodePoint};
            }
        }
        // Ill-formed and cut sequences are met here, where ReadUtf8 knows whether more input may
        // follow.
        const TPointRead read = ReadUtf8(p, inEnd, last);
        if (read.Stop != TStop::Done) return {p, o, read.Stop, read.Kind, read.Used};
        if (!WriteSingleByte(context, read.CodePoint, o)) {
            return {p, o, TStop::Unencodable, TMalformedKind::Truncated, read.Used, read.CodePoint};
        }
        p += read.Used;
    }
    return {p, o, TStop::Done};
}

}  // namespace wrenfold::bulk_standard
