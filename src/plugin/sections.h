#pragma once

#include <cstdint>

namespace wrenfold {

// The module's section pairs, in their order at load.
enum class Section { LoaderComponent, OidNames, UtilityLibrary, EntryPoints };

// Every load section in that order, and every unload section in the reverse
// order. Each pair has its own LoadCount guard.
void RunLoadSections();
void RunUnloadSections();
// The unload sections of the pairs whose load work is in place, in the
// reverse order: what undoes a load that raised part-way, where
// RunUnloadSections would also count unloads of the pairs never reached.
void RunUnloadSectionsOfLoadedPairs();

// One pair, for tests.
void RunLoadSection(Section section);
void RunUnloadSection(Section section);
std::int32_t LoadCount(Section section);

}  // namespace wrenfold
