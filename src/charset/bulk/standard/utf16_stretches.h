#pragma once

// Stretches of text by way of UTF-16 units in a scratch buffer, for the
// loops whose fastest road to or from UTF-8 leads through UTF-16: the
// ASCII and UTF-8 kernels on one side, a table on the other.

#include <cstddef>
#include <cstdint>

#include "charset/bulk/dispatch.h"

namespace wrenfold::bulk_standard {

// UTF-16 units that a stretch holds.
inline constexpr std::size_t kStretchUnits = 4096;

// Every unit from `units` to `unitsEnd`, none a surrogate half, as UTF-8:
// the kernels' blocks, then the units they leave one by one (`o` has room
// for three bytes a unit).
std::uint8_t* PlainUnitsToUtf8(const bulk_dispatch::TKernels& kernels, const std::uint8_t* units,
                               const std::uint8_t* unitsEnd, std::uint8_t* o, std::uint8_t* outEnd);

struct TUnitStretch {
    const std::uint8_t* In;  // the end of the UTF-8 taken
    std::uint8_t* Units;     // the end of the units written
};

// Up to `maxBytes` of UTF-8 from `p` as UTF-16 units into `scratch` (room
// for kStretchUnits), when they are well-formed: one to three bytes a
// unit, as the standard reader reads them, stopping before a sequence of
// four bytes. Nothing is taken (`p`) where the stretch is short, or where
// it is ill-formed, which `stepsUntil` then marks, so that the steps take
// it and no byte is checked twice.
TUnitStretch Utf8ToUnits(const bulk_dispatch::TKernels& kernels, const std::uint8_t* p, const std::uint8_t* inEnd,
                         std::size_t maxBytes, std::uint8_t* scratch, const std::uint8_t*& stepsUntil);

// The bytes of UTF-8 that the units, none a surrogate half, were read from.
std::size_t Utf8LengthOf(const std::uint8_t* units, const std::uint8_t* unitsEnd);

}  // namespace wrenfold::bulk_standard
