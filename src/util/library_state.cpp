#include "util/library_state.h"

namespace wrenfold {

// Constant-initialised: no constructor runs before the load sections.
constinit std::string ModuleFileName;
constinit TList* ScratchBlocks = nullptr;
constinit TStringListX* SharedStringList = nullptr;
constinit TProblemLog* ProblemLog = nullptr;
constinit TDLL* Kernel32Lib = nullptr;
constinit void* FindFirstFileWEntry = nullptr;
constinit void* FindNextFileWEntry = nullptr;
constinit std::vector<std::u16string> CommandArgs;
constinit std::int32_t CommandArgCount = 0;

}  // namespace wrenfold
