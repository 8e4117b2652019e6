// The DLL under Wine on hostile registry values and host answers: the real
// registry holds the mail client's value as every type, empty and of
// 64 KiB; the host answers with 64 KiB texts.
#include <gtest/gtest.h>

#include "dll_harness.h"
#include "hostile_host_cases.h"

namespace wrenfold::dlltest {
namespace {

using testing_support::HostAnswerCase;
using testing_support::RegistryValueCase;

// Must name the same key as the constant in dll_harness.cpp, since RemoveCommandLineKey is what
// cleans up after SetRawCommandLine.
constexpr const char* kCommandLineKey = "SOFTWARE\\Qualcomm\\Eudora\\CommandLine";

// Exactly these bytes, with no NUL added.
bool SetRawCommandLine(std::uint32_t type, const std::string& data) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kCommandLineKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    // The size is passed as it is, so a text can be stored without its terminator and a number
    // with a wrong length. SetCommandLine cannot do this for text, as it adds the NUL.
    const LONG result = RegSetValueExA(key, "current", 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                       static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// Shared ground for the registry and the host answer tests. Both plugin folders exist before each
// test, so when no install folder is set, the reason is the registry value and not a missing
// folder.
class HostileDll : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dll.Ok()) << DllPath();
        // Has to run before the folders are made, since it removes the same trees. It also clears
        // what an interrupted run left behind.
        Clean();
        // An empty text leads to \plugins, on the current drive.
        ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
        MakeFolder("C:\\Mail\\plugins");
        MakeFolder("C:\\plugins");
        host::ClearRecordedHelpCalls();
    }
    void TearDown() override {
        Clean();
        host::ClearRecordedHelpCalls();
    }
    static void Clean() {
        RemoveCommandLineKey();
        RemoveFolderTree("C:\\Mail");
        RemoveFolderTree("C:\\plugins");
    }

    LoadedDll Dll;
};

class HostileRegistryDll : public HostileDll, public ::testing::WithParamInterface<RegistryValueCase> {};

TEST_P(HostileRegistryDll, GivesTheFolderOrOnlyTheGuide) {
    const RegistryValueCase& c = GetParam();
    ASSERT_TRUE(SetRawCommandLine(c.Type, c.Data));
    host::InstallerHost installer;
    EXPECT_EQ(Dll.Advanced(installer.Record()), 1);
    EXPECT_EQ(installer.Get(kGuide), "1");
    // An empty InstallDir in a case means that the variable must not be set at all. Has tells that
    // apart from a variable set to an empty text, and the single call is the one that sets the
    // guide.
    if (c.InstallDir.empty()) {
        EXPECT_FALSE(installer.Has(kInstallDir));
        EXPECT_EQ(installer.Calls().size(), 1u);
    } else {
        EXPECT_EQ(installer.Get(kInstallDir), c.InstallDir);
    }
    EXPECT_TRUE(installer.RecordUntouched());
}

// The index goes into the name along with the label.
INSTANTIATE_TEST_SUITE_P(EveryType, HostileRegistryDll, ::testing::ValuesIn(testing_support::RegistryValueCases()),
                         [](const ::testing::TestParamInfo<RegistryValueCase>& info) {
                             return testing_support::CaseName(info.index, info.param.Label);
                         });

class HostileAnswersDll : public HostileDll, public ::testing::WithParamInterface<HostAnswerCase> {};

TEST_P(HostileAnswersDll, OpenTheHelpOnlyForExactlyOne) {
    const HostAnswerCase& c = GetParam();
    host::InstallerHost installer;
    // Comes before the Set calls because AdvancedEntry writes "1" to the guide, which would hide
    // the case's own answer.
    ASSERT_EQ(Dll.Advanced(installer.Record()), 1);
    installer.Set(kGuide, c.Guide);
    installer.Set(kInstallDir, c.InstallDir);
    EXPECT_EQ(Dll.Entry13(0x55), 1);
    // Stops the test on a wrong count, so that element 0 below is read only when it exists.
    ASSERT_EQ(host::RecordedHelpCalls().size(), c.Opens ? 1u : 0u);
    if (c.Opens) {
        EXPECT_EQ(host::RecordedHelpCalls()[0].File, c.HelpFile);
        EXPECT_EQ(host::RecordedHelpCalls()[0].Topic, "38335_6760749769_49AF");
    }
}

INSTANTIATE_TEST_SUITE_P(Long, HostileAnswersDll, ::testing::ValuesIn(testing_support::HostAnswerCases()),
                         [](const ::testing::TestParamInfo<HostAnswerCase>& info) {
                             return testing_support::CaseName(info.index, info.param.Label);
                         });

}  // namespace
}  // namespace wrenfold::dlltest
