#pragma once

// UTF-16 units with their two bytes swapped: big-endian text as the
// little-endian loops read it, and their little-endian output as
// big-endian text. `units` units from `in` to `out`, which may be `in`
// itself; no byte past them is read or written.

#include <cstddef>
#include <cstdint>

#include "cpu/forms.h"

namespace wrenfold::bulk_standard {

using TSwapUnits = void(const std::uint8_t* in, std::size_t units, std::uint8_t* out);

// The scalar form (swap_scalar.cpp) defines the result; the others
// (swap_SET.cpp, one method over a width wrapper in swap.h) swap a
// register's units with one byte shuffle.
TSwapUnits SwapUnitsScalar, SwapUnitsSsse3, SwapUnitsAvx2, SwapUnitsAvx512;

inline constexpr cpu::TForm<TSwapUnits> kSwapUnits[] = {
    {cpu::TInstructionSet::Scalar, SwapUnitsScalar},
    {cpu::TInstructionSet::Ssse3, SwapUnitsSsse3},
    {cpu::TInstructionSet::Avx2, SwapUnitsAvx2},
    {cpu::TInstructionSet::Avx512, SwapUnitsAvx512},
};

}  // namespace wrenfold::bulk_standard
