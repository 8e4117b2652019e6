#pragma once

// The real Wrenfold.dll in this process, driven through its exports by an
// installer host of the tests, with WinHelpA recorded.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "help_intercept.h"
#include "host_record.h"

namespace wrenfold::dlltest {


class LoadedDll {
public:
    LoadedDll();
    ~LoadedDll();
    LoadedDll(const LoadedDll&) = delete;
    LoadedDll& operator=(const LoadedDll&) = delete;

    bool Ok() const { return Module_ != nullptr && Advanced != nullptr && Entry13 != nullptr; }
    AdvancedEntryFn Advanced = nullptr;
    EntryPoint13Fn Entry13 = nullptr;

private:
    HMODULE Module_ = nullptr;
};

inline constexpr const char* kGuide = "<ViewGettingsStartedGuide>";
inline constexpr const char* kInstallDir = "<InstallDir>";

std::string DllPath();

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
