#include "charset/bulk/dispatch.h"

namespace wrenfold::bulk_dispatch {

const TKernels& KernelsFor(TInstructionSet set) {
    static const auto kChoices = cpu::ChooseForEverySet<TKernels>([](auto visit) { ForEachKernel(visit); });
    return kChoices[static_cast<std::size_t>(cpu::Capped(set))];
}

const TKernels& ActiveKernels() { return KernelsFor(cpu::ActiveInstructionSet()); }

}  // namespace wrenfold::bulk_dispatch
