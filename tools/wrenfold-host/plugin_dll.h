#pragma once

// A plug-in DLL loaded by path, with its two exports: what an installer host
// holds while it runs the plug-in. Shared by wrenfold-host and the tests.

#include <windows.h>

#include <string>

#include "plugin/host.h"

namespace wrenfold::host {

class PluginDll {
public:
    explicit PluginDll(const std::string& path);
    // Releases the library unless Release already did.
    ~PluginDll();
    PluginDll(const PluginDll&) = delete;
    PluginDll& operator=(const PluginDll&) = delete;

    // Whether the library loaded; LoadError is GetLastError's answer then.
    bool Loaded() const { return Module_ != nullptr; }
    DWORD LoadError() const { return LoadError_; }
    // Both exports found.
    bool Ok() const { return Loaded() && Advanced != nullptr && Entry13 != nullptr; }
    // FreeLibrary's result; the exports are null afterwards.
    bool Release();

    AdvancedEntryFn Advanced = nullptr;
    EntryPoint13Fn Entry13 = nullptr;

private:
    HMODULE Module_ = nullptr;
    DWORD LoadError_ = 0;
};

}  // namespace wrenfold::host
