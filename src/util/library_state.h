#pragma once

// Process-wide state of the utility library, and the steps of its load and
// unload work. Null and empty before loading; the module's section table
// (src/plugin/sections.cpp) runs the steps in their fixed order.

#include <cstdint>
#include <string>
#include <vector>

#include "base/list.h"

namespace wrenfold {

class TStringListX;
class TProblemLog;
class TDLL;

extern std::string ModuleFileName;
extern TList* ScratchBlocks;  // blocks of 8 bytes from std::malloc
extern TStringListX* SharedStringList;
extern TProblemLog* ProblemLog;
extern TDLL* Kernel32Lib;
extern void* FindFirstFileWEntry;
extern void* FindNextFileWEntry;
extern std::vector<std::u16string> CommandArgs;
extern std::int32_t CommandArgCount;

// Load steps.
void TakeModuleFileName();
void CreateScratchBlocks();
void CreateSharedStringList();
void CreateProblemLog();
void LoadKernel32Lib();  // with its two entry points
void CopyCommandArgs();

// Unload steps. Each one also copes with a load that stopped before the
// matching step (memory ran out): what was never made is not freed.
void FreeKernel32Lib();
void FreeProblemLog();
void ReleaseScratchBlocks();  // every block, last first
void FreeScratchBlocks();
void FreeSharedStringList();
void ReleaseCommandArgsAndModuleFileName();

}  // namespace wrenfold
