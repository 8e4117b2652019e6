// What the module does when it is loaded and unloaded: the section pairs in
// their fixed order, each with its guard, and the steps inside each, all in
// one table. The layers own the steps and their state.
#include "plugin/sections.h"

#include <iterator>
#include <span>

#include "charset/registry.h"
#include "charset/utf8.h"
#include "charset/utf8_steps.h"
#include "encoding/encoding_tables.h"
#include "oid/oid_names.h"
#include "util/library_state.h"

namespace wrenfold {

namespace {

using Step = void (*)();

struct SectionPair {
    Section Id;
    std::int32_t LoadCount;  // 0 before loading; -1 while the load work is in place
    std::span<const Step> Load;
    std::span<const Step> Unload;
};

constexpr Step kOidNamesLoad[] = {BuildOidLists};
constexpr Step kOidNamesUnload[] = {FreeOidLists};

constexpr Step kUtilityLibraryLoad[] = {
    TakeModuleFileName,  ResetEncodingTables,    InitUtf8LeadClass, FillEncodingTables, CreateCharRegistry,
    CreateScratchBlocks, CreateSharedStringList, CreateProblemLog,  LoadKernel32Lib,    CopyCommandArgs,
};
constexpr Step kUtilityLibraryUnload[] = {
    FreeKernel32Lib,   FreeProblemLog,        ReleaseScratchBlocks, FreeScratchBlocks,
    FreeCharRWObjects, FreeCharRegistryLists, FreeSharedStringList, ReleaseCommandArgsAndModuleFileName,
};

// The loader component and the entry points have no load-time work. Their
// pairs stay in the order all the same, guards included, so that the
// sequence keeps one shape whatever a part comes to need.
constinit SectionPair Sections[] = {
    {Section::LoaderComponent, 0, {}, {}},
    {Section::OidNames, 0, kOidNamesLoad, kOidNamesUnload},
    {Section::UtilityLibrary, 0, kUtilityLibraryLoad, kUtilityLibraryUnload},
    {Section::EntryPoints, 0, {}, {}},
};

SectionPair& PairOf(Section section) { return Sections[static_cast<int>(section)]; }

// A counter, not a flag: the load work runs only when the count was 0
// before it was lowered, the unload work only when raising it brings it back
// to 0. An unload without a load leaves 1, and a later load then does
// nothing.
void RunLoad(SectionPair& pair) {
    if (pair.LoadCount-- != 0) return;
    for (const Step step : pair.Load) step();
}

void RunUnload(SectionPair& pair) {
    if (++pair.LoadCount != 0) return;
    for (const Step step : pair.Unload) step();
}

}  // namespace

void RunLoadSections() {
    for (SectionPair& pair : Sections) RunLoad(pair);
}

void RunUnloadSections() {
    for (auto pair = std::rbegin(Sections); pair != std::rend(Sections); ++pair) RunUnload(*pair);
}

void RunUnloadSectionsOfLoadedPairs() {
    for (auto pair = std::rbegin(Sections); pair != std::rend(Sections); ++pair) {
        if (pair->LoadCount < 0) RunUnload(*pair);
    }
}

void RunLoadSection(Section section) { RunLoad(PairOf(section)); }
void RunUnloadSection(Section section) { RunUnload(PairOf(section)); }
std::int32_t LoadCount(Section section) { return PairOf(section).LoadCount; }

}  // namespace wrenfold
