#pragma once

// The swap a register at a time, written once over a width wrapper
// (TSsse3, TAvx2, TAvx512), the units after the last whole register by the
// scalar form. A form's file defines WRENFOLD_FORM_TARGET (cpu/target.h)
// and includes this after utf16_swap.h and its width's header.

namespace wrenfold::bulk_standard {
namespace {

template <class W>
WRENFOLD_FORM_TARGET void SwapRegisters(const std::uint8_t* in, std::size_t units, std::uint8_t* out) {
    const typename W::TVector order = W::Table(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    constexpr std::size_t kUnits = W::kBytes / 2;
    std::size_t i = 0;
    for (; i + kUnits <= units; i += kUnits) W::Store(out + 2 * i, W::Shuffle(W::Load(in + 2 * i), order));
    SwapUnitsScalar(in + 2 * i, units - i, out + 2 * i);
}

}  // namespace
}  // namespace wrenfold::bulk_standard
