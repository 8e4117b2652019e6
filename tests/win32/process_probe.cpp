/*
 * Takes a snapshot of what the process holds, for a test to compare with a later one. TLS indexes
 * are counted first, then handles, committed memory and heap blocks, each by a helper that
 * releases what it took before the next one runs. The figures are not taken at one instant, so
 * other threads should be idle meanwhile.
 */
#include "process_probe.h"

#include <windows.h>
#include <winternl.h>

#include <string_view>
#include <vector>

namespace wrenfold::testing_support {

namespace {

// Allocating every index also gives this thread Wine's table of expansion
// slots, once; taken before the heaps are walked, it is in every measure.
std::int64_t CountFreeTlsIndexes() {
    std::vector<DWORD> taken;
    // Until the loop below gives them back, no other thread can get an index.
    for (DWORD index = TlsAlloc(); index != TLS_OUT_OF_INDEXES; index = TlsAlloc()) taken.push_back(index);
    for (const DWORD index : taken) TlsFree(index);
    return static_cast<std::int64_t>(taken.size());
}

// The object type's name, in `buffer`; empty when it cannot be read.
std::wstring_view TypeName(HANDLE handle, unsigned char (&buffer)[512]) {
    // Looked up at run time, once per process.
    static const auto query = reinterpret_cast<decltype(&NtQueryObject)>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject")));
    if (query == nullptr || query(handle, ObjectTypeInformation, buffer, sizeof buffer, nullptr) < 0) return {};
    const auto& name = reinterpret_cast<const PUBLIC_OBJECT_TYPE_INFORMATION*>(buffer)->TypeName;
    // The view points into the caller's buffer and lasts until the next call overwrites it. Length
    // is in bytes: 10 for "Event" gives 5 characters.
    return {name.Buffer, name.Length / sizeof(wchar_t)};
}

void CountHandles(ProcessFigures& figures) {
    alignas(8) unsigned char buffer[512];
    // Handle values are multiples of 4; those from 65536 up are not probed.
    for (std::uintptr_t value = 4; value < (1u << 16); value += 4) {
        const auto handle = reinterpret_cast<HANDLE>(value);
        DWORD flags = 0;
        if (!GetHandleInformation(handle, &flags)) continue;
        ++figures.Handles;
        const std::wstring_view type = TypeName(handle, buffer);
        if (type == L"Event") ++figures.Events;
        if (type == L"Semaphore") ++figures.Semaphores;
        if (type == L"Thread") ++figures.Threads;
    }
}

std::int64_t CommittedPrivateBytes() {
    std::int64_t total = 0;
    MEMORY_BASIC_INFORMATION info;
    for (auto* address = static_cast<unsigned char*>(nullptr); VirtualQuery(address, &info, sizeof info) == sizeof info;
         address = static_cast<unsigned char*>(info.BaseAddress) + info.RegionSize) {
        // Mapped files and loaded images are left out.
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += static_cast<std::int64_t>(info.RegionSize);
        // A region of size zero would make the loop query the same address forever.
        if (info.RegionSize == 0) break;
    }
    return total;
}

std::int64_t HeapBusyBytes() {
    std::int64_t total = 0;
    // Leaves room for heaps created between the two calls; the resize then cuts the list to those
    // returned.
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    for (HANDLE heap : heaps) {
        // The lock keeps other threads from changing the heap during the walk.
        if (!HeapLock(heap)) continue;
        // HeapWalk starts at the first block only when the entry is zeroed.
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry)) {
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) total += entry.cbData;
        }
        HeapUnlock(heap);
    }
    return total;
}

}  // namespace

ProcessFigures MeasureProcess() {
    ProcessFigures figures;
    figures.FreeTlsIndexes = CountFreeTlsIndexes();
    CountHandles(figures);
    figures.CommittedPrivate = CommittedPrivateBytes();
    figures.HeapBusy = HeapBusyBytes();
    return figures;
}

}  // namespace wrenfold::testing_support
