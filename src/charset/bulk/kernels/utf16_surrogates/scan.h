#pragma once

// The surrogate scan a register at a time, written once over a width
// wrapper (TSse2, TAvx2): a register with a half in it ends the scan, and
// `rest` (the form of the next narrower width, or the scalar one) finds
// the half in it and takes what is left at the end. A form's file defines
// WRENFOLD_FORM_TARGET (cpu/target.h) and includes this after
// utf16_surrogates.h.

namespace wrenfold::bulk_standard {
namespace {

template <class W>
WRENFOLD_FORM_TARGET std::size_t ScanForSurrogate(const std::uint8_t* in, std::size_t units, TUnitsBefore* rest) {
    constexpr std::size_t kUnits = W::kBytes / 2;
    const typename W::TVector mask = W::Units(0xF800);
    const typename W::TVector surrogate = W::Units(0xD800);
    std::size_t i = 0;
    for (; i + kUnits <= units; i += kUnits) {
        const typename W::TVector v = W::Load(in + 2 * i);
        if (W::Mask(W::EqualUnits(W::And(v, mask), surrogate)) != 0) break;
    }
    return i + rest(in + 2 * i, units - i);
}

}  // namespace
}  // namespace wrenfold::bulk_standard
