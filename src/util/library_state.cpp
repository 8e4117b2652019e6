#include "util/library_state.h"

#include <cstring>

#include "platform/platform.h"
#include "util/dll.h"
#include "util/lists.h"

namespace wrenfold {

// Constant-initialised: no constructor runs before the load sections.
// Not constinit: clang 14 (the fuzz build) cannot evaluate libstdc++'s
// constexpr string constructor. g++ initialises it as a constant; under
// clang its constructor only points the text at its own empty buffer.
std::string ModuleFileName;
constinit TList* ScratchBlocks = nullptr;
constinit TStringListX* SharedStringList = nullptr;
constinit TProblemLog* ProblemLog = nullptr;
constinit TDLL* Kernel32Lib = nullptr;
constinit void* FindFirstFileWEntry = nullptr;
constinit void* FindNextFileWEntry = nullptr;
constinit std::vector<std::u16string> CommandArgs;
constinit std::int32_t CommandArgCount = 0;

namespace {
constexpr std::uint32_t kModuleNameBufferSize = 261;
}

void TakeModuleFileName() {
    char buffer[kModuleNameBufferSize];
    std::memset(buffer, 0, sizeof buffer);
    platform::OwnModuleFileName(buffer, kModuleNameBufferSize);
    // Up to the first NUL, or all 261 bytes when the path filled the buffer.
    ModuleFileName.assign(buffer, strnlen(buffer, kModuleNameBufferSize));
}

void CreateScratchBlocks() { ScratchBlocks = new TList(); }
void CreateSharedStringList() { SharedStringList = new TStringListX(false); }
void CreateProblemLog() { ProblemLog = new TProblemLog(); }

void LoadKernel32Lib() {
    Kernel32Lib = new TDLL(nullptr);
    Kernel32Lib->SetDllName("kernel32.dll");
    if (Kernel32Lib->IsLoaded()) {
        FindFirstFileWEntry = Kernel32Lib->GetProc("FindFirstFileW");
        FindNextFileWEntry = Kernel32Lib->GetProc("FindNextFileW");
    }
}

void CopyCommandArgs() {
    // CommandLineArguments copies each argument in full and releases the
    // system's vector itself.
    if (!platform::CommandLineArguments(CommandArgs)) CommandArgs.clear();
    CommandArgCount = static_cast<std::int32_t>(CommandArgs.size()) - 1;
}

void FreeKernel32Lib() {
    delete Kernel32Lib;
    Kernel32Lib = nullptr;
    FindFirstFileWEntry = nullptr;
    FindNextFileWEntry = nullptr;
}

void FreeProblemLog() {
    delete ProblemLog;
    ProblemLog = nullptr;
}

void ReleaseScratchBlocks() {
    if (ScratchBlocks == nullptr) return;
    while (ScratchBlocks->Count() > 0) ReleaseLastBlock();
}

void FreeScratchBlocks() {
    delete ScratchBlocks;
    ScratchBlocks = nullptr;
}

void FreeSharedStringList() {
    delete SharedStringList;
    SharedStringList = nullptr;
}

void ReleaseCommandArgsAndModuleFileName() {
    std::vector<std::u16string>().swap(CommandArgs);
    CommandArgCount = 0;
    std::string().swap(ModuleFileName);
}

}  // namespace wrenfold
