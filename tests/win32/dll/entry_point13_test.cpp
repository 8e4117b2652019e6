// EntryPoint13 through the DLL's export, with WinHelpA recorded.
#include <gtest/gtest.h>

#include "dll_harness.h"
#include "entry_point_cases.h"

namespace wrenfold::dlltest {
namespace {

constexpr const char* kTopic = "38335_6760749769_49AF";

// Each test gets its own load of the DLL, so a record handed over in one test is not seen by the
// next. The recorded help calls live outside that load and are cleared on both sides of a test.
class EntryPoint13Dll : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dll.Ok()) << DllPath();
        host::ClearRecordedHelpCalls();
    }
    void TearDown() override { host::ClearRecordedHelpCalls(); }

    // AdvancedEntry hands over the record; the host then sets the variables.
    void Prepare(host::InstallerHost& installer, const std::string& guide, const std::string& installDir) {
        // This has to come first: AdvancedEntry sets the guide variable to "1" itself and would
        // overwrite the value under test. The DLL goes on using the record afterwards, so the
        // installer must outlive the Entry13 calls that follow.
        ASSERT_EQ(Dll.Advanced(installer.Record()), 1);
        installer.Set(kGuide, guide);
        installer.Set(kInstallDir, installDir);
        // Drops the calls AdvancedEntry made, so that the counts in the tests cover EntryPoint13
        // alone.
        installer.ClearCalls();
    }

    LoadedDll Dll;
};

TEST_F(EntryPoint13Dll, OnlyExactlyOneOpensTheHelp) {
    for (const auto& c : testing_support::kGuideCases) {
        SCOPED_TRACE(std::string("guide \"") + c.Guide + "\"");
        host::ClearRecordedHelpCalls();
        host::InstallerHost installer;
        Prepare(installer, c.Guide, "C:\\Mail\\plugins");
        EXPECT_EQ(Dll.Entry13(0x1234), 1);
        // Both variables are read before the comparison, in this order.
        ASSERT_EQ(installer.Calls().size(), 2u);
        // rfind with position 0 matches only at the start, so whatever the host records after the
        // closing parenthesis does not matter.
        EXPECT_EQ(installer.Calls()[0].rfind("GetVariable(\"<ViewGettingsStartedGuide>\")", 0), 0u);
        EXPECT_EQ(installer.Calls()[1].rfind("GetVariable(\"<InstallDir>\")", 0), 0u);
        EXPECT_EQ(host::RecordedHelpCalls().size(), c.OpensHelp ? 1u : 0u);
    }
}

TEST_F(EntryPoint13Dll, GuideComparedOnItsFirst255Characters) {
    host::InstallerHost installer;
    // The text has 301 characters. Its first 255 are "1" and 254 spaces, which still differ from
    // "1", so the help stays closed: the cut does not trim spaces.
    Prepare(installer, "1" + std::string(300, ' '), "C:\\Mail\\plugins");
    EXPECT_EQ(Dll.Entry13(1), 1);
    EXPECT_TRUE(host::RecordedHelpCalls().empty());
}

TEST_F(EntryPoint13Dll, HelpPathAndCall) {
    const struct {
        const char* InstallDir;
        const char* HelpFile;
    } cases[] = {
        {"C:\\Mail\\plugins", "C:\\Mail\\plugins\\Quillmere.hlp"},
        {"C:\\Mail\\plugins\\", "C:\\Mail\\plugins\\Quillmere.hlp"},
        {"C:/Mail/plugins/", "C:/Mail/plugins/Quillmere.hlp"},
        {"", "\\Quillmere.hlp"},
        {"C:\\\\plugins", "C:\\\\plugins\\Quillmere.hlp"},
    };
    // A backslash is put before the file name unless the folder already ends in a backslash or a
    // slash. An empty folder therefore gives a path at the root, and doubled separators inside the
    // folder are kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.InstallDir);
        host::ClearRecordedHelpCalls();
        host::InstallerHost installer;
        Prepare(installer, "1", c.InstallDir);
        // An arbitrary number, never a real window: it only has to reach the recorded call
        // unchanged.
        const std::uintptr_t window = 0x00ABCDEF;
        EXPECT_EQ(Dll.Entry13(window), 1);
        ASSERT_EQ(host::RecordedHelpCalls().size(), 1u);
        const host::HelpCall& call = host::RecordedHelpCalls()[0];
        EXPECT_EQ(call.Window, window);
        EXPECT_EQ(call.File, c.HelpFile);
        EXPECT_EQ(call.Command, 0x103u);
        EXPECT_EQ(call.Topic, kTopic);
        EXPECT_TRUE(installer.RecordUntouched());
    }
}

TEST_F(EntryPoint13Dll, AnswersValidForOneFurtherCallSuffice) {
    // The test host overwrites an answer on the call after next; the two
    // variables differ, so reading the guide too late would show.
    host::InstallerHost installer;
    // Each run asks for the guide and then the folder, so the guide's answer is still valid when
    // the folder's arrives. The second run's first question is the one that overwrites it, so that
    // run must ask afresh and not keep the old pointer.
    Prepare(installer, "1", "C:\\Mail\\plugins");
    EXPECT_EQ(Dll.Entry13(7), 1);
    EXPECT_EQ(Dll.Entry13(8), 1);
    ASSERT_EQ(host::RecordedHelpCalls().size(), 2u);
    EXPECT_EQ(host::RecordedHelpCalls()[1].Window, 8u);
}

TEST_F(EntryPoint13Dll, NullAnswerEndsTheCall) {
    host::InstallerHost installer;
    Prepare(installer, "1", "C:\\Mail\\plugins");
    installer.SetNullAnswers(true);
    EXPECT_EQ(Dll.Entry13(1), 1);
    // The one call is the question for the guide; a null answer there ends the run before the
    // folder is asked for.
    EXPECT_EQ(installer.Calls().size(), 1u);
    EXPECT_TRUE(host::RecordedHelpCalls().empty());
}

TEST_F(EntryPoint13Dll, SecondAdvancedEntryReplacesTheRecord) {
    host::InstallerHost first;
    Prepare(first, "1", "C:\\first");
    host::InstallerHost second;
    Prepare(second, "1", "C:\\second");
    // Both hosts are still alive here, so a call through the older record would be recorded in
    // first and not crash.
    first.ClearCalls();
    EXPECT_EQ(Dll.Entry13(1), 1);
    EXPECT_TRUE(first.Calls().empty());
    EXPECT_EQ(second.Calls().size(), 2u);
    ASSERT_EQ(host::RecordedHelpCalls().size(), 1u);
    EXPECT_EQ(host::RecordedHelpCalls()[0].File, "C:\\second\\Quillmere.hlp");
}

TEST(EntryPoint13FreshDll, BeforeAnyAdvancedEntryDoesNothing) {
    // A load of its own: no record has been handed over in it.
    LoadedDll dll;
    ASSERT_TRUE(dll.Ok());
    // There is no fixture here to clear the recorder, and calls left by an earlier test would make
    // the last check fail.
    host::ClearRecordedHelpCalls();
    EXPECT_EQ(dll.Entry13(1), 1);
    EXPECT_TRUE(host::RecordedHelpCalls().empty());
}

}  // namespace
}  // namespace wrenfold::dlltest
