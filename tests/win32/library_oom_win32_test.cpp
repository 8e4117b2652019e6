// A load that runs out of memory while it copies the process's arguments,
// on Windows: the argument vector that the system made for the copy is
// released like everything else the load made.
#include <gtest/gtest.h>

#include <new>

#include "plugin/library.h"
#include "process_probe.h"

// The allocation probe of plugin_library_test.cpp, which every allocation
// of the test program passes.
namespace alloc_probe {
extern long long FailCountdown;
}  // namespace alloc_probe

namespace wrenfold {
namespace {

TEST(LibraryWin32, InitializeThatRunsOutOfMemoryCopyingTheArgumentsKeepsNothing) {
    // main() has loaded the library once.
    Finalize();
    Initialize();
    Finalize();
    // How many allocations a whole load makes: copying the arguments is its
    // last step, so the last of them is made there.
    constexpr long long kFar = 1000000000;
    alloc_probe::FailCountdown = kFar;
    Initialize();
    const long long allocations = kFar - alloc_probe::FailCountdown;
    alloc_probe::FailCountdown = 0;
    Finalize();
    ASSERT_GT(allocations, 0);

    const auto failLastAllocation = [&](int times) {
        for (int i = 0; i < times; ++i) {
            alloc_probe::FailCountdown = allocations;
            bool raised = false;
            try {
                Initialize();
            } catch (const std::bad_alloc&) {
                raised = true;
            }
            alloc_probe::FailCountdown = 0;
            if (!raised) Finalize();
            ASSERT_TRUE(raised) << "the load's last allocation did not fail";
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
