// A load that runs out of memory while it copies the process's arguments,
// on Windows: the argument vector that the system made for the copy is
// released like everything else the load made.
#include <gtest/gtest.h>

#include "alloc_probe.h"
#include "plugin/library.h"
#include "process_probe.h"

namespace wrenfold {
namespace {

TEST(LibraryWin32, InitializeThatRunsOutOfMemoryCopyingTheArgumentsKeepsNothing) {
    // main() has loaded the library once.
    Finalize();
    Initialize();
    Finalize();
    // How many allocations a whole load makes: copying the arguments is its
    // last step, so the last of them is made there.
    const long long allocations = alloc_probe::AllocationsOfALoad();
    ASSERT_GT(allocations, 0);

    const auto failLastAllocation = [&](int times) {
        for (int i = 0; i < times; ++i) {
            ASSERT_TRUE(alloc_probe::LoadRaisesWhenAllocationFails(allocations))
                << "the load's last allocation did not fail";
        }
    };
    failLastAllocation(20);
    const testing_support::ProcessFigures before = testing_support::MeasureProcess();
    constexpr int kLoads = 500;
    failLastAllocation(kLoads);
    const testing_support::ProcessFigures after = testing_support::MeasureProcess();
    Initialize();

    EXPECT_LT(after.HeapBusy - before.HeapBusy, kLoads)
        << (after.HeapBusy - before.HeapBusy) / kLoads << " bytes kept per failed load";
}

}  // namespace
}  // namespace wrenfold
