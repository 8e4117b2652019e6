/*
 * Converts stretches between UTF-8 and UTF-16LE units: a dispatched kernel goes first, and a
 * scalar loop carries on from the pointers it returns.
 */
#include "charset/bulk/standard/utf16_stretches.h"

#include <algorithm>

#include "charset/bulk/kernels/kernel_support.h"
#include "charset/standard/utf8.h"

namespace wrenfold::bulk_standard {

std::uint8_t* PlainUnitsToUtf8(const bulk_dispatch::TKernels& kernels, const std::uint8_t* units,
                               const std::uint8_t* unitsEnd, std::uint8_t* o, std::uint8_t* outEnd) {
    bulk_kernels::TAdvance fast = kernels.Utf16ToUtf8(units, unitsEnd, o, outEnd);
    fast = bulk_kernels::Utf16ToUtf8Scalar(fast.In, unitsEnd, fast.Out, outEnd);
    o = fast.Out;
    // This loop does not check `outEnd`, so the caller's room of three bytes a unit is what bounds
    // it.
    for (const std::uint8_t* u = fast.In; u < unitsEnd; u += 2) {
        std::uint8_t bytes[standard::kUtf8MaxLength];
        const std::size_t n = standard::EncodeUtf8Point(bulk_kernels::Load16(u), bytes);
        o = std::copy_n(bytes, n, o);
    }
    return o;
}

TUnitStretch Utf8ToUnits(const bulk_dispatch::TKernels& kernels, const std::uint8_t* p, const std::uint8_t* inEnd,
                         std::size_t maxBytes, std::uint8_t* scratch, const std::uint8_t*& stepsUntil) {
    // A unit takes at least one byte, so capping the bytes at kStretchUnits keeps the units within
    // `scratch`. Backing up over continuation bytes then avoids cutting a sequence in two.
    const std::uint8_t* e = p + std::min({static_cast<std::size_t>(inEnd - p), maxBytes, kStretchUnits});
    while (e > p && e < inEnd && (*e & 0xC0) == 0x80) --e;
    if (e - p < 16) return {p, scratch};
    if (!kernels.Utf8WellFormed(p, static_cast<std::size_t>(e - p))) {
        // Marks the whole stretch, not the bad byte, so well-formed text before it goes through
        // the steps too.
        stepsUntil = e;
        return {p, scratch};
    }
    std::uint8_t* const scratchEnd = scratch + 2 * kStretchUnits;
    const bulk_kernels::TAdvance fast = kernels.Utf8ToUtf16(p, e, scratch, scratchEnd);
    const bulk_kernels::TAdvance rest = bulk_kernels::Utf8ToUtf16Scalar(fast.In, e, fast.Out, scratchEnd);
    return {rest.In, rest.Out};
}

std::size_t Utf8LengthOf(const std::uint8_t* units, const std::uint8_t* unitsEnd) {
    std::size_t bytes = 0;
    for (const std::uint8_t* u = units; u < unitsEnd; u += 2) {
        const std::uint16_t unit = bulk_kernels::Load16(u);
        // For example, 0x20AC passes both thresholds: 1 + 1 + 1 = 3 bytes.
        bytes += 1 + static_cast<std::size_t>(unit >= 0x80) + static_cast<std::size_t>(unit >= 0x800);
    }
    return bytes;
}

}  // namespace wrenfold::bulk_standard
