#include "plugin/library.h"

#include "plugin/sections.h"

namespace wrenfold {

void Initialize() {
    try {
        RunLoadSections();
    } catch (...) {
        RunUnloadSectionsOfLoadedPairs();
        throw;
    }
}

void Finalize() {
    // The sections' guards would count an unmatched unload, and the next
    // load would then do nothing.
    if (LoadCount(Section::UtilityLibrary) >= 0) return;
    RunUnloadSections();
}

const char* Version() { return WRENFOLD_VERSION; }

}  // namespace wrenfold
