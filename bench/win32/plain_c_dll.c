/* The outside baseline of wrenfold-load-cycle: a DLL that does nothing,
   written in C and built by the same mingw-w64 i686 toolchain with its C
   start-up alone, as anyone would build the smallest plug-in. Beside it,
   the empty C++ DLL shows what the static C++ runtime costs by itself. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
