#pragma once

// Calling convention of the exports and of the host's callbacks: the
// platform's standard one on 32-bit Windows (callee removes the arguments);
// x86-64 has a single convention, so nothing there.
#if defined(_WIN32) && !defined(_WIN64)
#define WF_STDCALL __attribute__((stdcall))
#else
#define WF_STDCALL
#endif
