#pragma once

// Process-wide state of the utility library: created by its load section,
// released by its unload section. Null and empty before loading.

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

}  // namespace wrenfold
