#pragma once

// Measures of this process that Wine reports faithfully: GetProcessHandleCount
// and GetProcessMemoryInfo do not, so memory is summed by a VirtualQuery walk
// and by walking the heaps, and handles are counted by probing.

#include <cstdint>
#include <string>

namespace wrenfold::testing_support {

struct ProcessFigures {
    std::int64_t CommittedPrivate = 0;  // bytes in committed private regions
    std::int64_t HeapBusy = 0;          // bytes in busy blocks of all heaps
    std::int64_t Handles = 0;           // valid handle values
};

ProcessFigures MeasureProcess();

// A Windows path from a Unix one (drive Z:).
std::string WindowsPath(const std::string& unixPath);

}  // namespace wrenfold::testing_support
