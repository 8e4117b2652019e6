#include "plugin/sections.h"

#include <cstring>

#include "charset/registry.h"
#include "charset/utf8.h"
#include "encoding/encoding_tables.h"
#include "oid/oid_names.h"
#include "platform/platform.h"
#include "util/dll.h"
#include "util/library_state.h"
#include "util/lists.h"
#include "util/load_count.h"

namespace wrenfold {

constinit std::int32_t LoaderComponentLoadCount = 0;
constinit std::int32_t UtilityLibraryLoadCount = 0;
constinit std::int32_t EntryPointsLoadCount = 0;

namespace {
constexpr std::uint32_t kModuleNameBufferSize = 261;
}

// The loader component and the entry points have no load-time work; their
// guards keep the shape of every section pair.
void LoaderComponentLoadSection() { BeginLoadWork(LoaderComponentLoadCount); }
void LoaderComponentUnloadSection() { BeginUnloadWork(LoaderComponentLoadCount); }
void EntryPointsLoadSection() { BeginLoadWork(EntryPointsLoadCount); }
void EntryPointsUnloadSection() { BeginUnloadWork(EntryPointsLoadCount); }

void UtilityLibraryLoadSection() {
    if (!BeginLoadWork(UtilityLibraryLoadCount)) return;

    char buffer[kModuleNameBufferSize];
    std::memset(buffer, 0, sizeof buffer);
    platform::OwnModuleFileName(buffer, kModuleNameBufferSize);
    // Up to the first NUL, or all 261 bytes when the path filled the buffer.
    ModuleFileName.assign(buffer, strnlen(buffer, kModuleNameBufferSize));

    ResetEncodingTables();
    // The UTF-8 lead-byte table stands between the encoding tables' two
    // halves.
    InitUtf8LeadClass();
    FillEncodingTables();
    CreateCharRegistry();

    ScratchBlocks = new TList();
    SharedStringList = new TStringListX(false);
    ProblemLog = new TProblemLog();
    Kernel32Lib = new TDLL(nullptr);
    Kernel32Lib->SetDllName("kernel32.dll");
    if (Kernel32Lib->IsLoaded()) {
        FindFirstFileWEntry = Kernel32Lib->GetProc("FindFirstFileW");
        FindNextFileWEntry = Kernel32Lib->GetProc("FindNextFileW");
    }

    // CommandLineArguments copies each argument in full and releases the
    // system's vector itself.
    if (!platform::CommandLineArguments(CommandArgs)) CommandArgs.clear();
    CommandArgCount = static_cast<std::int32_t>(CommandArgs.size()) - 1;
}

void UtilityLibraryUnloadSection() {
    if (!BeginUnloadWork(UtilityLibraryLoadCount)) return;

    delete Kernel32Lib;
    Kernel32Lib = nullptr;
    FindFirstFileWEntry = nullptr;
    FindNextFileWEntry = nullptr;
    delete ProblemLog;
    ProblemLog = nullptr;
    if (ScratchBlocks != nullptr) {
        while (ScratchBlocks->Count() > 0) ReleaseLastBlock();
    }
    delete ScratchBlocks;
    ScratchBlocks = nullptr;

    // The charset registry is released here as it is built.
    FreeCharRWObjects();
    FreeCharRegistryLists();

    delete SharedStringList;
    SharedStringList = nullptr;
    std::vector<std::u16string>().swap(CommandArgs);
    CommandArgCount = 0;
    std::string().swap(ModuleFileName);
}

void RunLoadSections() {
    LoaderComponentLoadSection();
    OidNamesLoadSection();
    UtilityLibraryLoadSection();
    EntryPointsLoadSection();
}

void RunUnloadSections() {
    EntryPointsUnloadSection();
    UtilityLibraryUnloadSection();
    OidNamesUnloadSection();
    LoaderComponentUnloadSection();
}

}  // namespace wrenfold
