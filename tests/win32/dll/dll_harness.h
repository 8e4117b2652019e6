#pragma once

// The real Wrenfold.dll in this process, driven through its exports by an
// installer host of the tests, with WinHelpA recorded.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "help_intercept.h"
#include "host_record.h"
#include "plugin_dll.h"

namespace wrenfold::dlltest {

std::string DllPath();

// The DLL under test, loaded for one test.
class LoadedDll : public host::PluginDll {
public:
    LoadedDll() : PluginDll(DllPath()) {}
};

inline constexpr const char* kGuide = "<ViewGettingsStartedGuide>";
inline constexpr const char* kInstallDir = "<InstallDir>";

// The mail client's command line at its real key; nullopt removes the value.
void SetCommandLine(const std::optional<std::string>& value, DWORD type = REG_SZ);
void RemoveCommandLineKey();

// Folders on the prefix's drive C:, made and removed by the tests.
void MakeFolder(const std::string& path);
void RemoveFolderTree(const std::string& path);

// Calls a one-argument export and reports how many bytes of arguments it
// left on the stack (0 when the callee removed its argument).
std::int32_t CallMeasuringStack(void* function, std::uint32_t argument, std::int32_t* leftOnStack);

}  // namespace wrenfold::dlltest
