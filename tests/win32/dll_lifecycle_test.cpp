// The DLL loaded and unloaded many times in one process, with a call of each
// export in every cycle: no crash, and no growth of heap, committed memory or
// handles.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "help_intercept.h"
#include "host_record.h"
#include "plugin/host.h"
#include "process_probe.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::MeasureProcess;
using testing_support::ProcessFigures;

using AdvancedEntryFn = std::int32_t(WINAPI*)(const HostCallbacks*);
using EntryPoint13Fn = std::int32_t(WINAPI*)(std::uintptr_t);

void RunOneCycle(const std::string& dllPath) {
    HMODULE dll = LoadLibraryA(dllPath.c_str());
    ASSERT_NE(dll, nullptr) << dllPath << " error " << GetLastError();
    const auto advanced =
        reinterpret_cast<AdvancedEntryFn>(reinterpret_cast<void*>(GetProcAddress(dll, "AdvancedEntry")));
    const auto entry13 =
        reinterpret_cast<EntryPoint13Fn>(reinterpret_cast<void*>(GetProcAddress(dll, "EntryPoint13")));
    ASSERT_NE(advanced, nullptr);
    ASSERT_NE(entry13, nullptr);
    {
        host::InstallerHost installer;
        EXPECT_EQ(advanced(installer.Record()), 1);
        EXPECT_EQ(entry13(0x1234), 1);
    }
    host::ClearRecordedHelpCalls();
    ASSERT_TRUE(FreeLibrary(dll));
}

TEST(DllLifecycle, HundredsOfLoadUnloadCyclesLeaveNothingBehind) {
    std::string error;
    ASSERT_TRUE(host::InterceptWinHelp(error)) << error;
    const std::string dllPath = testing_support::BinDir() + "\\Wrenfold.dll";

    // The first cycles settle what the process keeps once (loader and heap
    // bookkeeping, Wine's own caches).
    for (int i = 0; i < 20; ++i) RunOneCycle(dllPath);
    const ProcessFigures before = MeasureProcess();
    constexpr int kCycles = 300;
    for (int i = 0; i < kCycles; ++i) RunOneCycle(dllPath);
    const ProcessFigures after = MeasureProcess();

    const double heapPerCycle = double(after.HeapBusy - before.HeapBusy) / kCycles;
    const double committedPerCycle = double(after.CommittedPrivate - before.CommittedPrivate) / kCycles;
    const double handlesPerCycle = double(after.Handles - before.Handles) / kCycles;
    std::printf("per cycle over %d cycles: heap %+.1f bytes, committed %+.1f bytes, handles %+.3f\n", kCycles,
                heapPerCycle, committedPerCycle, handlesPerCycle);
    EXPECT_EQ(after.Handles, before.Handles);
    // Heap and committed figures move by a few bytes with the allocator's own
    // bookkeeping; a leak of one object per cycle would show as hundreds.
    EXPECT_LT(heapPerCycle, 16.0);
    EXPECT_LT(committedPerCycle, 256.0);
}

}  // namespace
}  // namespace wrenfold
