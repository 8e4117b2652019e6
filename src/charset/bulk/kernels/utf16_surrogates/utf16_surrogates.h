#pragma once

// The UTF-16LE units from the front that are not surrogate halves: where
// the standard loops may hand a stretch of UTF-16LE to the system's
// kernels, which take a half as a unit of its own. No byte past the
// `units` units is read.

#include <cstddef>
#include <cstdint>

#include "cpu/forms.h"

namespace wrenfold::bulk_standard {

using TUnitsBefore = std::size_t(const std::uint8_t* in, std::size_t units);

// The scalar form (scan_scalar.cpp) defines the result.
TUnitsBefore UnitsBeforeSurrogateScalar;
TUnitsBefore UnitsBeforeSurrogateSse2;
TUnitsBefore UnitsBeforeSurrogateAvx2;

inline constexpr cpu::TForm<TUnitsBefore> kUnitsBeforeSurrogate[] = {
    {cpu::TInstructionSet::Scalar, UnitsBeforeSurrogateScalar},
    {cpu::TInstructionSet::Sse2, UnitsBeforeSurrogateSse2},
    {cpu::TInstructionSet::Avx2, UnitsBeforeSurrogateAvx2},
};

}  // namespace wrenfold::bulk_standard
