/*
 * Loads a DLL, looks up its two exports as typed function pointers, and frees it once, through
 * Release or the destructor; an export that is not found stays null while the library stays
 * loaded.
 */
#include "plugin_dll.h"

namespace wrenfold::host {

namespace {

template <typename Fn>
Fn Export(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

PluginDll::PluginDll(const std::string& path) {
    Module_ = LoadLibraryA(path.c_str());
    if (Module_ == nullptr) {
        LoadError_ = GetLastError();
        return;
    }
    Advanced = Export<AdvancedEntryFn>(Module_, "AdvancedEntry");
    Entry13 = Export<EntryPoint13Fn>(Module_, "EntryPoint13");
}

PluginDll::~PluginDll() { Release(); }

bool PluginDll::Release() {
    if (Module_ == nullptr) return false;
    const bool released = FreeLibrary(Module_) != 0;
    // Cleared whatever FreeLibrary answered, so a second Release does nothing and returns false.
    Module_ = nullptr;
    Advanced = nullptr;
    Entry13 = nullptr;
    return released;
}

}  // namespace wrenfold::host
