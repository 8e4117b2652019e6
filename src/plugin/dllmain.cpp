// The DLL's entry for the platform's loader: it runs the sections and
// nothing else (dll_runtime.cpp makes repeated loads safe).
#include <windows.h>

#include "plugin/sections.h"

// Runs the sections and does nothing on thread attach or detach.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH: try { wrenfold::RunLoadSections();
        } catch (...) {
            // Memory ran out while loading: refuse the load. The loader then
            // detaches us, and the unload sections free what was made.
            return FALSE;
        }
        break;
    case DLL_PROCESS_DETACH: wrenfold::RunUnloadSections(); break;
    default: break;
    }
    return TRUE;
}
