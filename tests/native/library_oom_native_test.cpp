// A load that runs out of memory while it reads the process's arguments,
// natively: the stand-in's file of the arguments is closed again, like
// everything else the load opened.
#include <gtest/gtest.h>

#include <dirent.h>

#include <new>

#include "plugin/library.h"

// The allocation probe of plugin_library_test.cpp, which every allocation
// of the test program passes.
namespace alloc_probe {
extern long long FailCountdown;
}  // namespace alloc_probe

namespace wrenfold {
namespace {

int OpenDescriptors() {
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    int count = 0;
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
    return count;
}

TEST(LibraryNative, InitializeThatRunsOutOfMemoryReadingTheArgumentsClosesTheirFile) {
    // main() has loaded the library once.
    Finalize();
    constexpr long long kFar = 1000000000;
    alloc_probe::FailCountdown = kFar;
    Initialize();
    const long long allocations = kFar - alloc_probe::FailCountdown;
    alloc_probe::FailCountdown = 0;
    Finalize();
    ASSERT_GT(allocations, 40);

    // Copying the arguments is the load's last step: its allocations are
    // the last ones.
    for (long long failing = allocations; failing > allocations - 40; --failing) {
        const int before = OpenDescriptors();
        alloc_probe::FailCountdown = failing;
        bool raised = false;
        try {
            Initialize();
        } catch (const std::bad_alloc&) {
            raised = true;
        }
        alloc_probe::FailCountdown = 0;
        if (!raised) Finalize();
        EXPECT_EQ(OpenDescriptors(), before) << "allocation " << failing << " of " << allocations << " failed";
    }
    Initialize();
}

}  // namespace
}  // namespace wrenfold
