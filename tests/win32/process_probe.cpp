#include "process_probe.h"

#include <windows.h>

#include <vector>

namespace wrenfold::testing_support {

ProcessFigures MeasureProcess() {
    ProcessFigures figures;
    MEMORY_BASIC_INFORMATION info;
    for (auto* address = static_cast<unsigned char*>(nullptr);
         VirtualQuery(address, &info, sizeof info) == sizeof info;
         address = static_cast<unsigned char*>(info.BaseAddress) + info.RegionSize) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) {
            figures.CommittedPrivate += static_cast<std::int64_t>(info.RegionSize);
        }
        if (info.RegionSize == 0) break;
    }

    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY entry {};
        while (HeapWalk(heap, &entry)) {
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) figures.HeapBusy += entry.cbData;
        }
        HeapUnlock(heap);
    }

    for (std::uintptr_t value = 4; value < (1u << 16); value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++figures.Handles;
    }
    return figures;
}

}  // namespace wrenfold::testing_support
