// The DLL's entry for the platform's loader: it runs the sections and does
// nothing on thread attach or detach.
#include <windows.h>

#include "plugin/runtime_release.h"
#include "plugin/sections.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        try {
            wrenfold::RunLoadSections();
        } catch (...) {
            // Memory ran out while loading: refuse the load. The loader then
            // detaches us, and the unload sections free what was made.
            return FALSE;
        }
        break;
    case DLL_PROCESS_DETACH:
        wrenfold::RunUnloadSections();
        wrenfold::ReleaseRuntimeResources();
        break;
    default:
        break;
    }
    return TRUE;
}
