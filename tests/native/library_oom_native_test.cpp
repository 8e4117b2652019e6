// A load that runs out of memory while it reads the process's arguments,
// natively: the stand-in's file of the arguments is closed again, like
// everything else the load opened.
#include <gtest/gtest.h>

#include <dirent.h>

#include "alloc_probe.h"
#include "plugin/library.h"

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
    const long long allocations = alloc_probe::AllocationsOfALoad();
    ASSERT_GT(allocations, 40);

    // Copying the arguments is the load's last step: its allocations are
    // the last ones.
    for (long long failing = allocations; failing > allocations - 40; --failing) {
        const int before = OpenDescriptors();
        alloc_probe::LoadRaisesWhenAllocationFails(failing);
        EXPECT_EQ(OpenDescriptors(), before) << "allocation " << failing << " of " << allocations << " failed";
    }
    Initialize();
}

}  // namespace
}  // namespace wrenfold
