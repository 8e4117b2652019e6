// What lets a host load and unload the DLL any number of times. Part of the
// DLL alone, not of the library that other programs link.
//
// The C++ runtime is linked in statically. Its unwinder and its emulated TLS
// each create a semaphore for a private mutex, and the emulated TLS a TLS
// index, and nothing ever releases them: each unload would lose them, and a
// host that keeps loading the DLL runs out of TLS indexes after about a
// thousand loads. The runtime reaches these functions through the DLL's
// import slots, so the slots below point here instead of into kernel32: what
// is created is recorded, what the runtime releases itself is struck off, and
// the rest is released after the runtime's own teardown.
#include <windows.h>

#include <atomic>
#include <cstdlib>

namespace __gnu_cxx {
// libstdc++'s hook for memory checkers: frees the emergency exception pool
// (about 19 KB).
void __freeres() noexcept;
}  // namespace __gnu_cxx

namespace {

// The runtime makes three semaphores and one TLS index; a full ledger only
// means that what does not fit is kept as before. Empty entries hold 0.
constexpr int kLedgerSize = 8;

std::atomic<HANDLE> OpenSemaphores[kLedgerSize];
std::atomic<DWORD> HeldTlsIndexes[kLedgerSize];  // index + 1: 0 is a valid index

template <typename T>
void Record(std::atomic<T> (&ledger)[kLedgerSize], T value) {
    for (auto& entry : ledger) {
        T empty {};
        if (entry.compare_exchange_strong(empty, value)) return;
    }
}

template <typename T>
void StrikeOff(std::atomic<T> (&ledger)[kLedgerSize], T value) {
    for (auto& entry : ledger) {
        T expected = value;
        if (entry.compare_exchange_strong(expected, T {})) return;
    }
}

// Looked up on each call: a function-local static would be set up under the
// runtime's guard, whose mutex is itself made through CreateSemaphoreW.
template <typename Fn>
Fn Kernel32(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

HANDLE WINAPI RecordCreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initial, LONG maximum, LPCWSTR name) {
    const HANDLE semaphore = Kernel32<decltype(&RecordCreateSemaphoreW)>("CreateSemaphoreW")(attributes, initial,
                                                                                            maximum, name);
    if (semaphore != nullptr) Record(OpenSemaphores, semaphore);
    return semaphore;
}

BOOL WINAPI RecordCloseHandle(HANDLE handle) {
    StrikeOff(OpenSemaphores, handle);
    return Kernel32<decltype(&RecordCloseHandle)>("CloseHandle")(handle);
}

DWORD WINAPI RecordTlsAlloc() {
    const DWORD index = Kernel32<decltype(&RecordTlsAlloc)>("TlsAlloc")();
    if (index != TLS_OUT_OF_INDEXES) Record(HeldTlsIndexes, index + 1);
    return index;
}

BOOL WINAPI RecordTlsFree(DWORD index) {
    StrikeOff(HeldTlsIndexes, index + 1);
    return Kernel32<decltype(&RecordTlsFree)>("TlsFree")(index);
}

void ReleaseWhatTheRuntimeKept() {
    __gnu_cxx::__freeres();
    for (auto& entry : OpenSemaphores) {
        if (const HANDLE semaphore = entry.load(); semaphore != nullptr) RecordCloseHandle(semaphore);
    }
    for (auto& entry : HeldTlsIndexes) {
        if (const DWORD index = entry.load(); index != 0) RecordTlsFree(index - 1);
    }
}

// atexit runs its functions in reverse order, and the C runtime runs the
// .CRT$XC initializers before any constructor. Registered from there, the
// release comes after the C++ runtime has deregistered its frames and run
// every destructor, when nothing can use what it releases.
void RegisterRelease() {
    std::atexit(ReleaseWhatTheRuntimeKept);
}

[[gnu::section(".CRT$XCU"), gnu::used]] void (*const ReleaseRegistration)() = RegisterRelease;

}  // namespace

// The DLL's import slots of the four functions. The linker takes a definition
// from an object before it looks in an import library, so every call in the
// DLL, the runtime's included, comes through these.
extern "C" {
decltype(&RecordCreateSemaphoreW) ImportCreateSemaphoreW asm("__imp__CreateSemaphoreW@16") = RecordCreateSemaphoreW;
decltype(&RecordCloseHandle) ImportCloseHandle asm("__imp__CloseHandle@4") = RecordCloseHandle;
decltype(&RecordTlsAlloc) ImportTlsAlloc asm("__imp__TlsAlloc@0") = RecordTlsAlloc;
decltype(&RecordTlsFree) ImportTlsFree asm("__imp__TlsFree@4") = RecordTlsFree;
}

