#include <string>

#include "plugin/host.h"
#include "util/lists.h"
#include "util/paths.h"
#include "util/registry.h"
#include "util/strings.h"

namespace wrenfold {

constinit const HostCallbacks* HostRecord = nullptr;

namespace {

constexpr const char* kGuideVariable = "<ViewGettingsStartedGuide>";
constexpr const char* kInstallDirVariable = "<InstallDir>";
constexpr const char* kCommandLineKey = "SOFTWARE\\Qualcomm\\Eudora\\CommandLine";
constexpr const char* kCommandLineValue = "current";
constexpr const char* kHelpFile = "Quillmere.hlp";
constexpr std::uint32_t kHelpCommand = 0x103;
constexpr char kHelpTopic[] = "38335_6760749769_49AF";
constexpr std::size_t kGuideCompareLength = 255;

void RunAdvancedEntry(const HostCallbacks* record) {
    HostRecord = record;
    if (record == nullptr) return;
    const auto setVariable = ReadCallback<SetVariableFn>(record, kSetVariableOffset);
    if (setVariable == nullptr) return;
    setVariable(kGuideVariable, "1");

    // A value that holds no text, or cannot be read, ends the work here: the
    // guide variable is set, the install folder is left as the host has it.
    const std::string commandLine = ReadRegString(platform::kHKeyCurrentUser, kCommandLineKey, kCommandLineValue);
    std::string program;
    {
        const auto words = SplitToList(commandLine, ByteSet{' '});
        program = words->ItemOrEmpty(0);
    }
    const std::string candidate = DirectoryPart(program) + "\\plugins";
    if (DirExists(candidate)) setVariable(kInstallDirVariable, candidate.c_str());
}

void RunEntryPoint13(platform::WindowHandle window) {
    // Called before AdvancedEntry, or given a null answer, the module has
    // nothing to work with and does nothing.
    if (HostRecord == nullptr) return;
    const auto getVariable = ReadCallback<GetVariableFn>(HostRecord, kGetVariableOffset);
    if (getVariable == nullptr) return;
    const char* guide = getVariable(kGuideVariable);
    if (guide == nullptr) return;
    // The first answer stays valid across exactly one further call.
    const char* installDir = getVariable(kInstallDirVariable);
    if (installDir == nullptr) return;
    std::size_t length = 0;
    while (length < kGuideCompareLength && guide[length] != '\0') ++length;
    if (std::string(guide, length) != "1") return;

    const std::string helpPath = WithTrailingSeparator(installDir) + kHelpFile;
    platform::ShowHelp(window, helpPath, kHelpCommand, reinterpret_cast<std::uintptr_t>(kHelpTopic));
}

}  // namespace

}  // namespace wrenfold

extern "C" std::int32_t WF_STDCALL AdvancedEntry(const wrenfold::HostCallbacks* record) {
    try {
        wrenfold::RunAdvancedEntry(record);
    } catch (...) {}
    return 1;
}

extern "C" std::int32_t WF_STDCALL EntryPoint13(wrenfold::platform::WindowHandle window) {
    try {
        wrenfold::RunEntryPoint13(window);
    } catch (...) {}
    return 1;
}
