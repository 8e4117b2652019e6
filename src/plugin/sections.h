#pragma once

#include <cstdint>

namespace wrenfold {

// The module's load sections in their fixed order, and the unload sections
// in the reverse order. Each pair has its own LoadCount guard.
void RunLoadSections();
void RunUnloadSections();

// The pairs, for the sequence above and for tests.
void LoaderComponentLoadSection();
void LoaderComponentUnloadSection();
void UtilityLibraryLoadSection();
void UtilityLibraryUnloadSection();
void EntryPointsLoadSection();
void EntryPointsUnloadSection();

extern std::int32_t LoaderComponentLoadCount;
extern std::int32_t UtilityLibraryLoadCount;
extern std::int32_t EntryPointsLoadCount;

}  // namespace wrenfold
