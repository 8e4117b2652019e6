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
//
// The emulated TLS also keeps a block for each thread that has used a
// thread-local variable (the C++ runtime's exception state is one): the
// runtime frees a thread's block when the thread ends, and the unloading
// thread's at unload, but a host thread that lives on past the unload would
// keep its block. So the blocks set in the runtime's TLS slot are recorded
// with their threads, struck off when a thread ends, and the other threads'
// blocks are freed at unload.
//
// The runtime's start-up asks the loader whether libgcc's own DLL is in the
// process, to register the DLL's unwind tables with it instead of with the
// unwinder linked in here. Wine answers that question for a DLL that is not
// loaded by searching the whole DLL path on disk, every folder read through
// for a match without case: about 1 ms of every load, more than the rest of
// the load together. The answer is known when the DLL is built: the unwinder
// that the DLL's own throws use is the static one, and tables registered
// elsewhere would not be found by it. So that question is answered here, and
// every other goes to kernel32.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
        T empty{};
        if (entry.compare_exchange_strong(empty, value)) return;
    }
}

template <typename T>
void StrikeOff(std::atomic<T> (&ledger)[kLedgerSize], T value) {
    for (auto& entry : ledger) {
        T expected = value;
        if (entry.compare_exchange_strong(expected, T{})) return;
    }
}

// Looked up on each call: a function-local static would be set up under the
// runtime's guard, whose mutex is itself made through CreateSemaphoreW.
template <typename Fn>
Fn Kernel32(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

HANDLE WINAPI RecordCreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initial, LONG maximum, LPCWSTR name) {
    const HANDLE semaphore =
        Kernel32<decltype(&RecordCreateSemaphoreW)>("CreateSemaphoreW")(attributes, initial, maximum, name);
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

// The name as libgcc's start-up spells it. Asked so, the answer is that of
// the start-up's purpose; any other spelling is a question for the loader.
bool IsSharedLibgcc(LPCSTR name) { return name != nullptr && std::strcmp(name, "libgcc_s_dw2-1.dll") == 0; }

HMODULE WINAPI AnswerGetModuleHandleA(LPCSTR name) {
    if (IsSharedLibgcc(name)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return Kernel32<decltype(&AnswerGetModuleHandleA)>("GetModuleHandleA")(name);
}

// --- Other threads' emulated TLS blocks ---------------------------------------

// One thread's block in one of the runtime's slots.
struct TThreadBlock {
    DWORD Thread = 0;
    DWORD Index = 0;
    void* Block = nullptr;
};

// A host with more threads than this that use the runtime keeps the blocks
// of the rest, as before.
constexpr int kThreadBlockLedgerSize = 64;
TThreadBlock ThreadBlocks[kThreadBlockLedgerSize];
// A spin lock: the runtime's own locks are what this file watches.
std::atomic_flag ThreadBlocksBusy = ATOMIC_FLAG_INIT;

class TThreadBlocksLock {
public:
    TThreadBlocksLock() {
        while (ThreadBlocksBusy.test_and_set(std::memory_order_acquire)) YieldProcessor();
    }
    ~TThreadBlocksLock() { ThreadBlocksBusy.clear(std::memory_order_release); }
    TThreadBlocksLock(const TThreadBlocksLock&) = delete;
    TThreadBlocksLock& operator=(const TThreadBlocksLock&) = delete;
};

bool IsHeldTlsIndex(DWORD index) {
    for (const auto& entry : HeldTlsIndexes) {
        if (entry.load() == index + 1) return true;
    }
    return false;
}

BOOL WINAPI RecordTlsSetValue(DWORD index, LPVOID value) {
    const BOOL set = Kernel32<decltype(&RecordTlsSetValue)>("TlsSetValue")(index, value);
    if (!set || !IsHeldTlsIndex(index)) return set;
    const DWORD thread = GetCurrentThreadId();
    TThreadBlocksLock lock;
    TThreadBlock* free = nullptr;
    for (auto& entry : ThreadBlocks) {
        if (entry.Block != nullptr && entry.Thread == thread && entry.Index == index) {
            entry.Block = value;
            return set;
        }
        if (entry.Block == nullptr && free == nullptr) free = &entry;
    }
    if (value != nullptr && free != nullptr) *free = TThreadBlock{thread, index, value};
    return set;
}

// The runtime frees an ending thread's blocks itself.
void NTAPI ForgetEndingThread(PVOID /*module*/, DWORD reason, PVOID /*reserved*/) {
    if (reason != DLL_THREAD_DETACH) return;
    const DWORD thread = GetCurrentThreadId();
    TThreadBlocksLock lock;
    for (auto& entry : ThreadBlocks) {
        if (entry.Thread == thread) entry = TThreadBlock{};
    }
}

// After the runtime's own TLS callbacks, which free the ending thread's blocks.
[[gnu::section(".CRT$XLF"), gnu::used]] const PIMAGE_TLS_CALLBACK ForgetEndingThreadCallback = ForgetEndingThread;

// When the process ends, the other threads are gone already, perhaps in the
// middle of the heap: nothing is freed then.
bool ProcessIsEnding() {
    using TShutdownInProgress = BOOLEAN(NTAPI*)();
    const auto shutdownInProgress = reinterpret_cast<TShutdownInProgress>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlDllShutdownInProgress")));
    return shutdownInProgress == nullptr || shutdownInProgress() != 0;
}

// Frees the blocks of the threads other than the unloading one, whose block
// the runtime has freed. Only while the runtime holds exactly one TLS index,
// the emulated TLS's own: a slot of any other kind is not taken for one.
void FreeOtherThreadsBlocks() {
    int held = 0;
    for (const auto& entry : HeldTlsIndexes) held += entry.load() != 0 ? 1 : 0;
    if (held != 1 || ProcessIsEnding()) return;
    const DWORD self = GetCurrentThreadId();
    TThreadBlocksLock lock;
    for (auto& entry : ThreadBlocks) {
        if (entry.Block != nullptr && entry.Thread != self) {
            // A block as the emulated TLS lays it out: the number of
            // variables, then each variable's address (null where the
            // thread has none), with the start of the variable's
            // allocation stored just before it.
            auto* const words = static_cast<std::uintptr_t*>(entry.Block);
            auto* const variables = reinterpret_cast<void***>(words + 1);
            for (std::uintptr_t i = 0; i < words[0]; ++i) {
                if (void** const variable = variables[i]; variable != nullptr) std::free(variable[-1]);
            }
            std::free(entry.Block);
        }
        entry = TThreadBlock{};
    }
}

void ReleaseWhatTheRuntimeKept() {
    __gnu_cxx::__freeres();
    FreeOtherThreadsBlocks();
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
void RegisterRelease() { std::atexit(ReleaseWhatTheRuntimeKept); }

[[gnu::section(".CRT$XCU"), gnu::used]] void (*const ReleaseRegistration)() = RegisterRelease;

}  // namespace

// The DLL's import slots of the six functions. The linker takes a definition
// from an object before it looks in an import library, so every call in the
// DLL, the runtime's included, comes through these.
extern "C" {
decltype(&RecordCreateSemaphoreW) ImportCreateSemaphoreW asm("__imp__CreateSemaphoreW@16") = RecordCreateSemaphoreW;
decltype(&RecordCloseHandle) ImportCloseHandle asm("__imp__CloseHandle@4") = RecordCloseHandle;
decltype(&RecordTlsAlloc) ImportTlsAlloc asm("__imp__TlsAlloc@0") = RecordTlsAlloc;
decltype(&RecordTlsFree) ImportTlsFree asm("__imp__TlsFree@4") = RecordTlsFree;
decltype(&RecordTlsSetValue) ImportTlsSetValue asm("__imp__TlsSetValue@8") = RecordTlsSetValue;
decltype(&AnswerGetModuleHandleA) ImportGetModuleHandleA asm("__imp__GetModuleHandleA@4") = AnswerGetModuleHandleA;
}
