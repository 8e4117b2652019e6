// The entry points on the native build: the registry comes from a regedit
// file, the help viewer is a recording stand-in, and Windows paths are plain
// file names here (a folder literally named "C:\Mail\plugins" in the current
// folder stands in for the one on drive C:).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "host_record.h"
#include "platform/test_hooks.h"
#include "plugin/host.h"
#include "entry_point_cases.h"
#include "env.h"
#include "test_support.h"

namespace wrenfold {
namespace {

// One viewer call as RecordHelp saw it. The texts are copies, so a test can compare them after
// EntryPoint13 has returned, whatever the caller's buffers hold by then.
struct RecordedHelp {
    std::string File;
    std::uint32_t Command;
    std::string Topic;
    platform::WindowHandle Window;
};
// The viewer is a plain function pointer and carries no state of its own, so the record lives at
// namespace scope. RecordHelp appends to it, and whoever counts the entries has to clear it first.
std::vector<RecordedHelp> HelpCalls;

// Reads `data` as the address of a NUL-terminated text and copies it before returning, so a viewer
// call must pass a non-null address here.
bool RecordHelp(platform::WindowHandle window, const std::string& file, std::uint32_t command, std::uintptr_t data) {
    HelpCalls.push_back({file, command, reinterpret_cast<const char*>(data), window});
    return false;  // a failing viewer changes nothing
}

// Runs each test with its own temporary folder as the current one. A name such as
// "C:\Mail\plugins" then resolves to an entry of that folder, since a backslash is an ordinary
// character in a file name here.
class EntryPointsNative : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(OldCwd_, sizeof OldCwd_), nullptr);
        ASSERT_EQ(chdir(Dir_.Path().c_str()), 0);
        platform::testing::SetHelpViewer(&RecordHelp);
        HelpCalls.clear();
    }
    void TearDown() override {
        platform::testing::SetHelpViewer(nullptr);
        // TearDown runs before the members are destroyed, so the process has left Dir_ by the time
        // that folder object goes.
        EXPECT_EQ(chdir(OldCwd_), 0);
    }

    // No line writes the key without the value, which is a different case from an empty line: that
    // one writes "current"="".
    void SetCommandLine(const std::optional<std::string>& line) {
        std::string text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Qualcomm\\Eudora\\CommandLine]\r\n";
        if (line.has_value()) {
            std::string escaped;
            for (const char c : *line) {
                // A regedit string escapes backslashes and quotes, so C:\Mail is written as
                // C:\\Mail. Unescaped, the \M would be an unknown escape and the file would not
                // parse.
                if (c == '\\' || c == '"') escaped += '\\';
                escaped += c;
            }
            text += "\"current\"=\"" + escaped + "\"\r\n";
        }
        testing_support::WriteFile(Dir_.Join("registry.reg"), text);
    }
    // The line goes in as given, without escaping, so a test can write dword and hex forms that
    // SetCommandLine cannot.
    void SetRawValue(const std::string& valueLine) {
        testing_support::WriteFile(
            Dir_.Join("registry.reg"),
            "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Qualcomm\\Eudora\\CommandLine]\r\n" + valueLine + "\r\n");
    }
    void MakeFolder(const std::string& name) { testing_support::MakeDir(Dir_.Join(name)); }

    testing_support::TempDir Dir_;
    char OldCwd_[4096] = {};
    // Declared after Dir_ because its initializer calls Dir_.Join. Members are destroyed in
    // reverse, so the variable's scope ends before the folder's.
    testing_support::ScopedEnv Registry_{"WRENFOLD_REGISTRY_FILE", Dir_.Join("registry.reg")};
};

// The candidate is a relative name here: a folder of that name in the
// current folder is what DirExists finds.
TEST_F(EntryPointsNative, CandidateFolderByCommandLine) {
    for (const auto& row : testing_support::kCommandLineCases) {
        SCOPED_TRACE(row.Label);
        SetCommandLine(row.Current);
        {
            // The candidate folder does not exist yet. The preset "kept" shows that AdvancedEntry
            // leaves <InstallDir> alone in that case, while it still sets the guide.
            host::InstallerHost absent;
            absent.Set("<InstallDir>", "kept");
            EXPECT_EQ(AdvancedEntry(absent.Record()), 1);
            EXPECT_EQ(absent.Get("<ViewGettingsStartedGuide>"), "1");
            EXPECT_EQ(absent.Get("<InstallDir>"), "kept");
        }
        // The registry file is unchanged from the first half of the row, so the new folder alone
        // accounts for the different result.
        MakeFolder(row.Candidate);
        host::InstallerHost present;
        EXPECT_EQ(AdvancedEntry(present.Record()), 1);
        EXPECT_EQ(present.Get("<InstallDir>"), row.Candidate);
        // Rows may share a candidate, and each must begin without its folder.
        std::filesystem::remove_all(Dir_.Join(row.Candidate));
    }
}

TEST_F(EntryPointsNative, TextlessValueStopsAfterTheGuide) {
    for (const char* line : {"\"current\"=dword:00000001", "\"current\"=hex:01,02", "\"current\"=hex(7):61,00,00"}) {
        SCOPED_TRACE(line);
        SetRawValue(line);
        // With this folder in place, an empty folder part followed by \plugins would be found, so
        // a missing <InstallDir> comes from the value's type.
        MakeFolder("\\plugins");
        host::InstallerHost installer;
        EXPECT_EQ(AdvancedEntry(installer.Record()), 1);
        EXPECT_EQ(installer.Calls().size(), 1u);
        EXPECT_EQ(installer.Get("<ViewGettingsStartedGuide>"), "1");
        EXPECT_FALSE(installer.Has("<InstallDir>"));
    }
}

// The third line is neither a key nor a value, so the parse fails as a whole. AdvancedEntry still
// returns 1 and sets the guide.
TEST_F(EntryPointsNative, MalformedRegistryFileReachesNoHost) {
    testing_support::WriteFile(Dir_.Join("registry.reg"), "REGEDIT4\r\n[HKEY_CURRENT_USER\\X]\r\nnot a value\r\n");
    host::InstallerHost installer;
    EXPECT_EQ(AdvancedEntry(installer.Record()), 1);
    EXPECT_EQ(installer.Get("<ViewGettingsStartedGuide>"), "1");
}

TEST_F(EntryPointsNative, HelpOpenedOnlyForExactlyOne) {
    for (const auto& [guide, opensHelp] : testing_support::kGuideCases) {
        SCOPED_TRACE(std::string("guide \"") + guide + "\"");
        HelpCalls.clear();
        host::InstallerHost installer;
        // EntryPoint13 receives only a window, so it depends on the host record handed over by
        // this earlier call.
        ASSERT_EQ(AdvancedEntry(installer.Record()), 1);
        // Set after AdvancedEntry, which writes "1" to the guide itself and would replace the
        // row's answer.
        installer.Set("<ViewGettingsStartedGuide>", guide);
        installer.Set("<InstallDir>", "C:\\Mail\\plugins");
        EXPECT_EQ(EntryPoint13(0x77), 1);
        // Fatal on a mismatch, so the checks below index only a record of the expected length.
        ASSERT_EQ(HelpCalls.size(), opensHelp ? 1u : 0u);
        if (!HelpCalls.empty()) {
            EXPECT_EQ(HelpCalls[0].File, "C:\\Mail\\plugins\\Quillmere.hlp");
            EXPECT_EQ(HelpCalls[0].Command, 0x103u);
            EXPECT_EQ(HelpCalls[0].Topic, "38335_6760749769_49AF");
            EXPECT_EQ(HelpCalls[0].Window, 0x77u);
        }
    }
}

}  // namespace
}  // namespace wrenfold
