// The entry points natively on hostile registry values and host answers:
// the registry comes from a regedit file, the help viewer is a recording
// stand-in, and a folder literally named "C:\Mail\plugins" in the current
// folder stands in for the one on drive C:.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hostile_host_cases.h"
#include "host_record.h"
#include "platform/test_hooks.h"
#include "plugin/host.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::HostAnswerCase;
using testing_support::RegistryValueCase;

// Only the file names are kept: the tests here ask whether help was opened and for which file.
std::vector<std::string> HelpFiles;

bool RecordHelp(platform::WindowHandle, const std::string& file, std::uint32_t, std::uintptr_t) {
    HelpFiles.push_back(file);
    return false;
}

// Puts both plugin folders in place before each test, so what a test gets depends on the registry
// value or the host's answers and not on a missing folder.
class HostileNative : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(OldCwd_, sizeof OldCwd_), nullptr);
        ASSERT_EQ(chdir(Dir_.Path().c_str()), 0);
        // Names a file that exists only once SetValue has written it. The tests of host answers
        // never write one, and AdvancedEntry must return 1 for them as well.
        setenv("WRENFOLD_REGISTRY_FILE", Dir_.Join("registry.reg").c_str(), 1);
        platform::testing::SetHelpViewer(&RecordHelp);
        HelpFiles.clear();
        testing_support::MakeDir(Dir_.Join("C:\\Mail\\plugins"));
        testing_support::MakeDir(Dir_.Join("\\plugins"));
    }
    void TearDown() override {
        platform::testing::SetHelpViewer(nullptr);
        // Removes the variable instead of restoring an earlier value, so later tests in this
        // process start without a registry file unless they set one.
        unsetenv("WRENFOLD_REGISTRY_FILE");
        EXPECT_EQ(chdir(OldCwd_), 0);
    }

    // The value as hex(type): bytes, exactly as given.
    void SetValue(std::uint32_t type, const std::string& data) {
        std::string text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Qualcomm\\Eudora\\CommandLine]\r\n";
        char head[32];
        // The type is printed in hex because the reader takes the number in parentheses as hex:
        // 0x100 becomes hex(100). The longest result is 14 characters, 8 digits, "):" and the NUL,
        // 25 in all, which fits the buffer.
        std::snprintf(head, sizeof head, "\"current\"=hex(%x):", type);
        text += head;
        for (std::size_t i = 0; i < data.size(); ++i) {
            char byte[4];
            // Without the cast a negative char would be sign-extended, and 0xE9 would print as
            // ffffffe9. The buffer holds a comma, two digits and the NUL. Data of 41 00 gives
            // "41,00"; empty data leaves nothing after the colon, which is a valid empty value.
            std::snprintf(byte, sizeof byte, i == 0 ? "%02x" : ",%02x", static_cast<unsigned char>(data[i]));
            text += byte;
        }
        text += "\r\n";
        testing_support::WriteFile(Dir_.Join("registry.reg"), text);
    }

    testing_support::TempDir Dir_;
    char OldCwd_[4096] = {};
};

class HostileRegistryNative : public HostileNative, public ::testing::WithParamInterface<RegistryValueCase> {};

TEST_P(HostileRegistryNative, GivesTheFolderOrOnlyTheGuide) {
    const RegistryValueCase& c = GetParam();
    SetValue(c.Type, c.Data);
    host::InstallerHost installer;
    EXPECT_EQ(AdvancedEntry(installer.Record()), 1);
    EXPECT_EQ(installer.Get("<ViewGettingsStartedGuide>"), "1");
    // An empty InstallDir in the case means that no folder may be reported. The single recorded
    // call is then the one that set the guide.
    if (c.InstallDir.empty()) {
        EXPECT_FALSE(installer.Has("<InstallDir>"));
        EXPECT_EQ(installer.Calls().size(), 1u);
    } else {
        EXPECT_EQ(installer.Get("<InstallDir>"), c.InstallDir);
    }
    EXPECT_TRUE(installer.RecordUntouched());
}

INSTANTIATE_TEST_SUITE_P(EveryType, HostileRegistryNative, ::testing::ValuesIn(testing_support::RegistryValueCases()),
                         [](const ::testing::TestParamInfo<RegistryValueCase>& info) {
                             // The index goes into the name along with the label, since test names
                             // within a suite must be unique.
                             return testing_support::CaseName(info.index, info.param.Label);
                         });

// A fixture of its own because WithParamInterface fixes one parameter type; the setup is shared
// through HostileNative.
class HostileAnswersNative : public HostileNative, public ::testing::WithParamInterface<HostAnswerCase> {};

TEST_P(HostileAnswersNative, OpenTheHelpOnlyForExactlyOne) {
    const HostAnswerCase& c = GetParam();
    host::InstallerHost installer;
    ASSERT_EQ(AdvancedEntry(installer.Record()), 1);
    // The answers follow AdvancedEntry, whose own "1" for the guide would otherwise hide the
    // case's value.
    installer.Set("<ViewGettingsStartedGuide>", c.Guide);
    installer.Set("<InstallDir>", c.InstallDir);
    EXPECT_EQ(EntryPoint13(0x55), 1);
    // Fatal on a mismatch, so HelpFiles[0] below exists whenever it is read.
    ASSERT_EQ(HelpFiles.size(), c.Opens ? 1u : 0u);
    if (c.Opens) {
        EXPECT_EQ(HelpFiles[0], c.HelpFile);
    }
}

INSTANTIATE_TEST_SUITE_P(Long, HostileAnswersNative, ::testing::ValuesIn(testing_support::HostAnswerCases()),
                         [](const ::testing::TestParamInfo<HostAnswerCase>& info) {
                             return testing_support::CaseName(info.index, info.param.Label);
                         });

// The two answers set first would open the help, so the null answers alone must account for the
// empty record. EntryPoint13 still returns 1.
TEST_F(HostileNative, NullAnswersEndEntryPoint13) {
    host::InstallerHost installer;
    ASSERT_EQ(AdvancedEntry(installer.Record()), 1);
    installer.Set("<ViewGettingsStartedGuide>", "1");
    installer.Set("<InstallDir>", "C:\\Mail\\plugins");
    installer.SetNullAnswers(true);
    EXPECT_EQ(EntryPoint13(1), 1);
    EXPECT_TRUE(HelpFiles.empty());
}

}  // namespace
}  // namespace wrenfold
