// The baseline of wrenfold-load-cycle: a DLL with nothing in it, built with
// the same compilers and options as Wrenfold.dll.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
