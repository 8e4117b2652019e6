// AdvancedEntry through the DLL's export, against the real registry key of the
// mail client and real folders on drive C: of the test prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dll_harness.h"
#include "entry_point_cases.h"
#include "test_support.h"

namespace wrenfold::dlltest {
namespace {

constexpr const char* kHostsOwnDir = "C:\\host's own choice";

class AdvancedEntryDll : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dll.Ok()) << DllPath() << " error " << GetLastError();
        Clean();
        // Candidates that start with '\' name the root of the current drive.
        ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    }
    void TearDown() override { Clean(); }
    static void Clean() {
        RemoveCommandLineKey();
        RemoveFolderTree("C:\\Mail");
        RemoveFolderTree("C:\\plugins");
        RemoveFolderTree("C:\\%SystemDrive%");
    }

    // Runs AdvancedEntry with a host whose install folder is preset.
    std::string RunAndGetInstallDir(host::InstallerHost& installer) {
        installer.Set(kInstallDir, kHostsOwnDir);
        EXPECT_EQ(Dll.Advanced(installer.Record()), 1);
        EXPECT_EQ(installer.Get(kGuide), "1");
        EXPECT_TRUE(installer.RecordUntouched());
        return installer.Get(kInstallDir);
    }

    LoadedDll Dll;
};

using testing_support::kCommandLineCases;

TEST_F(AdvancedEntryDll, EveryRowWithThePluginFolderPresent) {
    for (const auto& row : kCommandLineCases) {
        SCOPED_TRACE(row.Label);
        Clean();
        if (row.Current.has_value()) SetCommandLine(row.Current);
        MakeFolder(row.WindowsFolder);
        host::InstallerHost installer;
        EXPECT_EQ(RunAndGetInstallDir(installer), row.Candidate);
        EXPECT_EQ(installer.Calls().front(), "SetVariable(\"<ViewGettingsStartedGuide>\", \"1\")");
    }
}

TEST_F(AdvancedEntryDll, EveryRowWithThePluginFolderAbsent) {
    for (const auto& row : kCommandLineCases) {
        SCOPED_TRACE(row.Label);
        Clean();
        if (row.Current.has_value()) SetCommandLine(row.Current);
        MakeFolder("C:\\Mail");  // the client's folder, without plugins
        host::InstallerHost installer;
        EXPECT_EQ(RunAndGetInstallDir(installer), kHostsOwnDir);
        EXPECT_EQ(installer.Calls().size(), 1u) << "only the guide variable is set";
    }
}

TEST_F(AdvancedEntryDll, MissingKeyGivesTheRootPluginsFolder) {
    MakeFolder("C:\\plugins");
    host::InstallerHost installer;
    EXPECT_EQ(RunAndGetInstallDir(installer), "\\plugins");
}

TEST_F(AdvancedEntryDll, ExpandStringIsUsedUnexpanded) {
    SetCommandLine("%SystemDrive%\\Mail\\Client.exe", REG_EXPAND_SZ);
    // Relative to the current folder C:\, so only the unexpanded text names it.
    MakeFolder("C:\\%SystemDrive%\\Mail\\plugins");
    MakeFolder("C:\\Mail\\plugins");
    host::InstallerHost installer;
    EXPECT_EQ(RunAndGetInstallDir(installer), "%SystemDrive%\\Mail\\plugins");
}

TEST_F(AdvancedEntryDll, NumberValueStopsAfterTheGuideVariable) {
    SetCommandLine(std::string("\x07\x00\x00\x00", 4), REG_DWORD);
    MakeFolder("C:\\plugins");  // what an empty text would have found
    host::InstallerHost installer;
    EXPECT_EQ(RunAndGetInstallDir(installer), kHostsOwnDir);
    ASSERT_EQ(installer.Calls().size(), 1u);
}

// A host built with MinGW's shared runtime has libgcc's DLL loaded before it
// loads the plug-in. The DLL's throws go through the unwinder linked into it,
// which must still find the DLL's unwind tables: a throw that it cannot
// unwind ends the host's process.
TEST(AdvancedEntryWithSharedLibgcc, AThrowInsideTheDllIsStillCaught) {
    const std::string libgcc = testing_support::BinDir() + "\\shared-libgcc\\libgcc_s_dw2-1.dll";
    const HMODULE shared = LoadLibraryExA(libgcc.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(shared, nullptr) << libgcc << " error " << GetLastError();
    {
        LoadedDll dll;
        ASSERT_TRUE(dll.Ok()) << DllPath() << " error " << GetLastError();
        // A number where the command line's text belongs is raised as a
        // failure inside AdvancedEntry, after the guide variable is set.
        SetCommandLine(std::string("\x07\x00\x00\x00", 4), REG_DWORD);
        host::InstallerHost installer;
        EXPECT_EQ(dll.Advanced(installer.Record()), 1);
        EXPECT_EQ(installer.Get(kGuide), "1");
        EXPECT_EQ(installer.Calls().size(), 1u);
        RemoveCommandLineKey();
    }
    FreeLibrary(shared);
}

TEST_F(AdvancedEntryDll, VeryLongValuesAreHandled) {
    const std::string folder = "C:\\Mail";
    const std::vector<std::string> values = {
        "C:\\" + std::string(5000, 'x') + "\\Client.exe",
        "C:\\Mail\\Client.exe" + std::string(8000, ' ') + "/x",
        std::string(3000, ' ') + "C:\\Mail\\Client.exe " + std::string(6000, 'y'),
        std::string(10000, '\\'),
    };
    MakeFolder("C:\\Mail\\plugins");
    for (const auto& value : values) {
        SetCommandLine(value);
        host::InstallerHost installer;
        const std::string got = RunAndGetInstallDir(installer);
        const bool startsWithProgram = value.find("C:\\Mail\\Client.exe") != std::string::npos &&
                                       value.find_first_not_of(' ') == value.find("C:\\Mail\\Client.exe");
        EXPECT_EQ(got, startsWithProgram ? "C:\\Mail\\plugins" : kHostsOwnDir) << value.substr(0, 40);
    }
}

TEST_F(AdvancedEntryDll, NullCallbacksAreNotCalled) {
    host::InstallerHost installer;
    installer.SetNullCallbacks();
    EXPECT_EQ(Dll.Advanced(installer.Record()), 1);
    EXPECT_EQ(Dll.Entry13(0), 1);
    EXPECT_TRUE(installer.Calls().empty());
}

TEST_F(AdvancedEntryDll, ExportRemovesItsArgument) {
    host::InstallerHost installer;
    std::int32_t left = -1;
    const std::int32_t result = CallMeasuringStack(reinterpret_cast<void*>(Dll.Advanced),
                                                   reinterpret_cast<std::uintptr_t>(installer.Record()), &left);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(left, 0) << "the callee must remove its 4 bytes of arguments";
    host::ClearRecordedHelpCalls();
    left = -1;
    EXPECT_EQ(CallMeasuringStack(reinterpret_cast<void*>(Dll.Entry13), 0x42, &left), 1);
    EXPECT_EQ(left, 0);
}

}  // namespace
}  // namespace wrenfold::dlltest
