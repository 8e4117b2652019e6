#include "plugin/library.h"

#include <cstdint>

#include "plugin/loader_hook.h"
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

namespace {
// Whether the shared library's hook holds a load of its own.
bool LoaderHolds = false;
}  // namespace

void Finalize() {
    // The sections' guards would count an unmatched unload, and the next
    // load would then do nothing. A load is -1 on the guard's count.
    const std::int32_t loads = -LoadCount(Section::UtilityLibrary);
    if (loads <= (LoaderHolds ? 1 : 0)) return;
    RunUnloadSections();
}

namespace loader_hook {

void Load() {
    Initialize();
    LoaderHolds = true;
}

void Unload() {
    LoaderHolds = false;
    Finalize();
}

}  // namespace loader_hook

const char* Version() { return WRENFOLD_VERSION; }

}  // namespace wrenfold
