#include <algorithm>

#include "charset/bulk/dispatch.h"
#include "charset/bulk/standard/multi_byte_loops.h"
#include "charset/bulk/standard/standard_utf.h"

namespace wrenfold::bulk_standard {

namespace {

// A piece whose units stay in the core's caches between the swap and the
// loop (measured: 8 and 16 KiB alike, 32 KiB slower, 4 KiB much slower
// from UTF-8).
constexpr std::size_t kPiece = 16384;

}  // namespace

TUtfAdvance FromBigEndian(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                          std::uint8_t* out, std::uint8_t* outEnd, bool last) {
    alignas(64) std::uint8_t swapped[kPiece];
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    for (;;) {
        const std::size_t length = std::min(static_cast<std::size_t>(inEnd - p), kPiece);
        context.Kernels->SwapUnits(p, length / 2, swapped);
        // A last odd byte stands as it is: the loop refuses it or waits.
        if (length % 2 != 0) swapped[length - 1] = p[length - 1];
        const bool lastPiece = p + length == inEnd;
        TUtfAdvance a = context.LittleEndian(context, swapped, swapped + length, o, outEnd, last && lastPiece);
        const std::uint8_t* const stop = p + (a.In - swapped);
        // A pair that the piece's end cuts: from its first half, in the
        // next piece.
        if (!lastPiece && (a.Stop == TStop::Done || a.Stop == TStop::NeedMore) && stop > p) {
            p = stop;
            o = a.Out;
            continue;
        }
        a.In = stop;
        return a;
    }
}

TUtfAdvance ToBigEndian(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                        std::uint8_t* out, std::uint8_t* outEnd, bool last) {
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    for (;;) {
        // Pieces of input whose output is swapped while it is still in the
        // cache; the loop writes whole units.
        const std::uint8_t* const pieceEnd = inEnd - p > static_cast<std::ptrdiff_t>(kPiece) ? p + kPiece : inEnd;
        const bool lastPiece = pieceEnd == inEnd;
        const TUtfAdvance a = context.LittleEndian(context, p, pieceEnd, o, outEnd, last && lastPiece);
        context.Kernels->SwapUnits(o, static_cast<std::size_t>(a.Out - o) / 2, o);
        if (!lastPiece && (a.Stop == TStop::Done || a.Stop == TStop::NeedMore) && a.In > p) {
            p = a.In;
            o = a.Out;
            continue;
        }
        return a;
    }
}

namespace {

constexpr std::uint8_t kLittle = 1;
constexpr std::uint8_t kBig = 2;

}  // namespace

TUtfAdvance FromMarked(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                       std::uint8_t* out, std::uint8_t* outEnd, bool last) {
    std::uint8_t& order = context.States->Utf16Order;
    const std::uint8_t* p = in;
    if (order == 0) {
        // The mark is read at the front of the text only, whole.
        if (inEnd - in < 2 && !last) return {in, out, TStop::NeedMore};
        order = kBig;
        if (inEnd - in >= 2 && in[0] == 0xFF && in[1] == 0xFE) order = kLittle;
        if (inEnd - in >= 2 && ((in[0] == 0xFF && in[1] == 0xFE) || (in[0] == 0xFE && in[1] == 0xFF))) p += 2;
    }
    return order == kLittle ? context.LittleEndian(context, p, inEnd, out, outEnd, last)
                            : FromBigEndian(context, p, inEnd, out, outEnd, last);
}

TUtfAdvance ToMarked(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                     std::uint8_t* outEnd, bool last) {
    bool& written = context.States->Utf16MarkWritten;
    if (written) return context.LittleEndian(context, in, inEnd, out, outEnd, last);
    if (outEnd - out < 2 + static_cast<std::ptrdiff_t>(kRoomForOne)) return {in, out, TStop::OutputFull};
    // The loop writes after the mark's place; the mark only where it wrote.
    TUtfAdvance a = context.LittleEndian(context, in, inEnd, out + 2, outEnd, last);
    if (a.Out == out + 2) {
        a.Out = out;
        return a;
    }
    out[0] = 0xFF;
    out[1] = 0xFE;
    written = true;
    return a;
}

}  // namespace wrenfold::bulk_standard
