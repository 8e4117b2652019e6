// The DLL loaded and unloaded many times in one process, with each export
// called in every cycle, AdvancedEntry once on its way to the install folder
// and once through a registry failure that it throws and catches itself,
// EntryPoint13 with answers of 64 KiB and with null answers; each load
// builds the charset registry and each unload frees it: no crash, and no
// growth of heap, committed memory, handles or TLS indexes.
#include <gtest/gtest.h>
#include <windows.h>

#include <malloc.h>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "help_intercept.h"
#include "host_record.h"
#include "plugin_dll.h"
#include "plugin/host.h"
#include "process_probe.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::MeasureProcess;
using testing_support::ProcessFigures;

constexpr const char* kCommandLineKey = "SOFTWARE\\Qualcomm\\Eudora\\CommandLine";
constexpr const char* kInstallDirVariable = "<InstallDir>";

// HKEY_CURRENT_USER of this process only, in a volatile key: the cycles
// change the command-line value without touching what other tests read.
class PrivateCurrentUser {
public:
    PrivateCurrentUser() {
        Path_ = "Software\\Wrenfold\\LifecycleTest" + std::to_string(GetCurrentProcessId());
        if (RegCreateKeyExA(HKEY_CURRENT_USER, Path_.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &Root_, nullptr) != ERROR_SUCCESS ||
            RegCreateKeyExA(Root_, kCommandLineKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &CommandLine_, nullptr) != ERROR_SUCCESS) {
            return;
        }
        Active_ = RegOverridePredefKey(HKEY_CURRENT_USER, Root_) == ERROR_SUCCESS;
    }
    ~PrivateCurrentUser() {
        if (Active_) RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        if (CommandLine_ != nullptr) RegCloseKey(CommandLine_);
        if (Root_ != nullptr) RegCloseKey(Root_);
        RegDeleteTreeA(HKEY_CURRENT_USER, Path_.c_str());
    }
    PrivateCurrentUser(const PrivateCurrentUser&) = delete;
    PrivateCurrentUser& operator=(const PrivateCurrentUser&) = delete;

    bool Active() const { return Active_; }
    bool SetText(const std::string& text) {
        return RegSetValueExA(CommandLine_, "current", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
    }
    // Not text: ReadRegString throws "Invalid data type".
    bool SetNumber(DWORD number) {
        return RegSetValueExA(CommandLine_, "current", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                              sizeof number) == ERROR_SUCCESS;
    }

private:
    std::string Path_;
    HKEY Root_ = nullptr;
    HKEY CommandLine_ = nullptr;
    bool Active_ = false;
};

struct CycleSetup {
    std::string DllPath;
    std::string Program;  // the command line's first word
    std::string PluginsDir;
};

void RunOneCycle(const CycleSetup& cycle, PrivateCurrentUser& registry) {
    host::PluginDll dll(cycle.DllPath);
    ASSERT_TRUE(dll.Ok()) << cycle.DllPath << " error " << dll.LoadError();
    const AdvancedEntryFn advanced = dll.Advanced;
    const EntryPoint13Fn entry13 = dll.Entry13;
    {
        ASSERT_TRUE(registry.SetText(cycle.Program + " /nosplash"));
        host::InstallerHost installer;
        EXPECT_EQ(advanced(installer.Record()), 1);
        EXPECT_EQ(installer.Get(kInstallDirVariable), cycle.PluginsDir);
        EXPECT_EQ(entry13(0x1234), 1);
        EXPECT_EQ(host::RecordedHelpCalls().size(), 1u);
    }
    {
        ASSERT_TRUE(registry.SetNumber(7));
        host::InstallerHost installer;
        EXPECT_EQ(advanced(installer.Record()), 1);
        EXPECT_FALSE(installer.Has(kInstallDirVariable));
        // Answers of 64 KiB, then none at all.
        installer.Set("<ViewGettingsStartedGuide>", std::string(64 * 1024, '1'));
        installer.Set(kInstallDirVariable, std::string(64 * 1024, 'd'));
        EXPECT_EQ(entry13(0x1234), 1);
        installer.SetNullAnswers(true);
        EXPECT_EQ(entry13(0x1234), 1);
        EXPECT_EQ(host::RecordedHelpCalls().size(), 1u);
    }
    host::ClearRecordedHelpCalls();
    ASSERT_TRUE(dll.Release());
}

double PerCycle(std::int64_t before, std::int64_t after, int cycles) { return double(after - before) / cycles; }

TEST(DllLifecycle, AThousandLoadUnloadCyclesLeaveNothingBehind) {
    std::string error;
    ASSERT_TRUE(host::InterceptWinHelp(error)) << error;
    PrivateCurrentUser registry;
    ASSERT_TRUE(registry.Active());
    testing_support::TempDir dir;
    // The DLL splits the command line at spaces.
    ASSERT_EQ(dir.Path().find(' '), std::string::npos) << dir.Path();
    testing_support::MakeDir(dir.Join("plugins"));
    const CycleSetup cycle{testing_support::BinDir() + "\\Wrenfold.dll", dir.Join("Eudora.exe"),
                           dir.Path() + "\\plugins"};
    const auto runCycles = [&](int count) {
        for (int i = 0; i < count && !testing::Test::HasFailure(); ++i) RunOneCycle(cycle, registry);
    };

    // The first cycles settle what the process keeps once (loader and heap
    // bookkeeping, Wine's own caches).
    runCycles(20);
    const ProcessFigures before = MeasureProcess();
    constexpr int kCycles = 1000;
    runCycles(kCycles);
    const ProcessFigures after = MeasureProcess();
    ASSERT_FALSE(testing::Test::HasFailure());

    const double heapPerCycle = PerCycle(before.HeapBusy, after.HeapBusy, kCycles);
    const double committedPerCycle = PerCycle(before.CommittedPrivate, after.CommittedPrivate, kCycles);
    std::printf(
        "per cycle over %d cycles: heap %+.1f bytes, committed %+.1f bytes, handles %+.3f "
        "(events %+.3f, semaphores %+.3f, threads %+.3f), free TLS indexes %+.3f\n",
        kCycles, heapPerCycle, committedPerCycle, PerCycle(before.Handles, after.Handles, kCycles),
        PerCycle(before.Events, after.Events, kCycles), PerCycle(before.Semaphores, after.Semaphores, kCycles),
        PerCycle(before.Threads, after.Threads, kCycles),
        PerCycle(before.FreeTlsIndexes, after.FreeTlsIndexes, kCycles));
    EXPECT_EQ(after.Handles, before.Handles);
    EXPECT_EQ(after.Semaphores, before.Semaphores);
    EXPECT_EQ(after.Events, before.Events);
    EXPECT_EQ(after.Threads, before.Threads);
    // An index lost per load ends every host at about the thousandth load.
    EXPECT_EQ(after.FreeTlsIndexes, before.FreeTlsIndexes);
    // Less than a byte per cycle: anything kept once per cycle fails, while
    // a block that Wine allocates once inside the window does not.
    EXPECT_LT(after.HeapBusy - before.HeapBusy, kCycles);
    // Memory is committed a page at a time, so anything committed once per
    // cycle adds a page per cycle; Wine's heaps grow in 64 KB steps, once or
    // twice in a run, while their busy bytes stay the same.
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    EXPECT_LT(committedPerCycle, double(system.dwPageSize));
}

// A host thread that lives across many loads of the DLL and makes the calls
// for the thread that loads and unloads it, as a host's worker does.
class HostWorker {
public:
    HostWorker() : Thread_([this] { Serve(); }) {}
    ~HostWorker() {
        {
            std::lock_guard<std::mutex> lock(Mutex_);
            Stop_ = true;
        }
        Wake_.notify_all();
        Thread_.join();
    }
    HostWorker(const HostWorker&) = delete;
    HostWorker& operator=(const HostWorker&) = delete;

    // Runs `job` on the worker and waits for it.
    void Run(const std::function<void()>& job) {
        std::unique_lock<std::mutex> lock(Mutex_);
        Job_ = &job;
        Wake_.notify_all();
        Done_.wait(lock, [this] { return Job_ == nullptr; });
    }

private:
    void Serve() {
        std::unique_lock<std::mutex> lock(Mutex_);
        for (;;) {
            Wake_.wait(lock, [this] { return Stop_ || Job_ != nullptr; });
            if (Job_ == nullptr) return;
            (*Job_)();
            Job_ = nullptr;
            Done_.notify_all();
        }
    }

    std::mutex Mutex_;
    std::condition_variable Wake_;
    std::condition_variable Done_;
    const std::function<void()>* Job_ = nullptr;
    bool Stop_ = false;
    std::thread Thread_;
};

// The exports called on host threads other than the one that loads and
// unloads the DLL: AdvancedEntry's caught registry failure gives the calling
// thread the runtime's per-thread exception state. A thread that outlives
// each load must not lose it with every unload; a thread that ends while
// the DLL is loaded frees its own (Wine's heap shrugs off a second free,
// so that the check below sees only a heap left broken).
TEST(DllLifecycle, CallsFromOtherHostThreadsLeaveNothingBehind) {
    std::string error;
    ASSERT_TRUE(host::InterceptWinHelp(error)) << error;
    PrivateCurrentUser registry;
    ASSERT_TRUE(registry.Active());
    ASSERT_TRUE(registry.SetNumber(7));
    const std::string dllPath = testing_support::BinDir() + "\\Wrenfold.dll";
    HostWorker worker;
    // On the long-lived worker, or on a thread of its own that ends before
    // the unload.
    const auto runCycles = [&](int count, bool ownThread) {
        for (int i = 0; i < count && !testing::Test::HasFailure(); ++i) {
            host::PluginDll dll(dllPath);
            ASSERT_TRUE(dll.Ok()) << dllPath << " error " << dll.LoadError();
            int result = 0;
            const std::function<void()> call = [&] {
                host::InstallerHost installer;
                result = dll.Advanced(installer.Record());
            };
            if (ownThread) {
                std::thread(call).join();
            } else {
                worker.Run(call);
            }
            EXPECT_EQ(result, 1);
            ASSERT_TRUE(dll.Release());
        }
    };

    for (const bool ownThread : {false, true}) {
        SCOPED_TRACE(ownThread ? "a thread of its own for each load" : "one long-lived thread");
        runCycles(20, ownThread);
        const ProcessFigures before = MeasureProcess();
        constexpr int kCycles = 500;
        runCycles(kCycles, ownThread);
        const ProcessFigures after = MeasureProcess();
        ASSERT_FALSE(testing::Test::HasFailure());

        std::printf("%s, per cycle over %d cycles: heap %+.1f bytes, free TLS indexes %+.3f\n",
                    ownThread ? "own threads" : "long-lived thread", kCycles,
                    PerCycle(before.HeapBusy, after.HeapBusy, kCycles),
                    PerCycle(before.FreeTlsIndexes, after.FreeTlsIndexes, kCycles));
        EXPECT_EQ(after.FreeTlsIndexes, before.FreeTlsIndexes);
        EXPECT_LT(after.HeapBusy - before.HeapBusy, kCycles);
        EXPECT_EQ(_heapchk(), _HEAPOK);
    }
}

}  // namespace
}  // namespace wrenfold
