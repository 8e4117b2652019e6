#include "mime/kernels/dispatch.h"

#include <array>

namespace wrenfold::mime::kernels {

namespace {

using cpu::TInstructionSet;

TKernels Choose(TInstructionSet set) {
    TKernels k;
    k.Set = set;
    ForEachKernel([&](const char*, auto field, const auto& forms) { k.*field = cpu::Pick(forms, set); });
    return k;
}

constexpr std::size_t kSets = static_cast<std::size_t>(TInstructionSet::Avx512) + 1;

}  // namespace

const TKernels& KernelsFor(TInstructionSet set) {
    static const std::array<TKernels, kSets> kChoices = [] {
        std::array<TKernels, kSets> choices{};
        for (std::size_t s = 0; s < kSets; ++s) choices[s] = Choose(cpu::Capped(static_cast<TInstructionSet>(s)));
        return choices;
    }();
    return kChoices[static_cast<std::size_t>(cpu::Capped(set))];
}

const TKernels& ActiveKernels() { return KernelsFor(cpu::ActiveInstructionSet()); }

}  // namespace wrenfold::mime::kernels
