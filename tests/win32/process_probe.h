#pragma once

// Measures of this process that Wine reports faithfully: GetProcessHandleCount
// and GetProcessMemoryInfo do not, so memory is summed by a VirtualQuery walk
// and by walking the heaps, and handles are counted by probing.

#include <cstdint>

namespace wrenfold::testing_support {

struct ProcessFigures {
    std::int64_t CommittedPrivate = 0;  // bytes in committed private regions
    std::int64_t HeapBusy = 0;          // bytes in busy blocks of all heaps
    std::int64_t Handles = 0;           // valid handle values
    // Among Handles, the object types a C runtime's threading support makes.
    std::int64_t Events = 0;
    std::int64_t Semaphores = 0;
    std::int64_t Threads = 0;
    // TLS indexes TlsAlloc can still give: there are only 1088 per process.
    std::int64_t FreeTlsIndexes = 0;
};

// Holds no heap memory of its own when it returns, so that two measures can
// be compared byte for byte.
ProcessFigures MeasureProcess();

}  // namespace wrenfold::testing_support
