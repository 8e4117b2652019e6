#include "mime/kernels/dispatch.h"

namespace wrenfold::mime::kernels {

const TKernels& KernelsFor(cpu::TInstructionSet set) {
    static const auto kChoices = cpu::ChooseForEverySet<TKernels>([](auto visit) { ForEachKernel(visit); });
    return kChoices[static_cast<std::size_t>(cpu::Capped(set))];
}

const TKernels& ActiveKernels() { return KernelsFor(cpu::ActiveInstructionSet()); }

}  // namespace wrenfold::mime::kernels
