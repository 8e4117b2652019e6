#include "cpu/forms.h"

namespace wrenfold::cpu {

bool Runs(TInstructionSet set, TExtension needs) {
    switch (needs) {
    case TExtension::None: return ProcessorHas(set);
    case TExtension::Vbmi: return ProcessorHas(set) && ProcessorHasAvx512Vbmi();
    case TExtension::Vbmi2: return ProcessorHas(set) && ProcessorHasAvx512Vbmi2();
    }
    return false;
}

std::string FormName(TInstructionSet set, TExtension needs) {
    std::string name(InstructionSetName(set));
    if (needs == TExtension::Vbmi) name += "vbmi";
    if (needs == TExtension::Vbmi2) name += "vbmi2";
    return name;
}

}  // namespace wrenfold::cpu
