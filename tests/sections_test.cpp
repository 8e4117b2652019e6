// The load and unload sections: run-once guards, the state they create and
// release, and the process's command-line arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "oid/oid_names.h"
#include "platform/platform.h"
#include "platform/test_hooks.h"
#include "plugin/sections.h"
#include "test_support.h"
#include "text/utf.h"
#include "util/dll.h"
#include "util/library_state.h"
#include "util/lists.h"

namespace wrenfold {
namespace {

// main() has run the load sections before any test.
TEST(Sections, LoadedStateIsInPlace) {
    EXPECT_EQ(LoadCount(Section::UtilityLibrary), -1);
    EXPECT_EQ(LoadCount(Section::OidNames), -1);
    ASSERT_NE(ScratchBlocks, nullptr);
    EXPECT_EQ(ScratchBlocks->Count(), 0);
    ASSERT_NE(SharedStringList, nullptr);
    EXPECT_FALSE(SharedStringList->OwnsObjects());
    EXPECT_EQ(SharedStringList->Count(), 0);
    ASSERT_NE(ProblemLog, nullptr);
    EXPECT_EQ(ProblemLog->Entries().Count(), 0);
    ASSERT_NE(Kernel32Lib, nullptr);
    EXPECT_EQ(Kernel32Lib->DllName(), "kernel32.dll");
    EXPECT_EQ(Kernel32Lib->Owner(), nullptr);
    EXPECT_EQ(static_cast<std::int32_t>(CommandArgs.size()), CommandArgCount + 1);
    ASSERT_NE(OidToName, nullptr);
}

TEST(Sections, ModuleFileNameIsThisModulesOwnPath) {
    // The test executable holds the library, so its path is the module's.
    const std::string& argv0 = testing_support::SavedArguments().at(0);
    ASSERT_FALSE(ModuleFileName.empty());
    const auto slash = argv0.find_last_of("\\/");
    const std::string base = slash == std::string::npos ? argv0 : argv0.substr(slash + 1);
    EXPECT_NE(ModuleFileName.find("wrenfold-tests"), std::string::npos) << ModuleFileName;
    EXPECT_NE(ModuleFileName.find(base.substr(0, base.find('.'))), std::string::npos) << ModuleFileName;
}

// A path longer than the buffer: what the platform wrote into the 261 bytes,
// up to the first NUL. Windows XP fills the buffer without a NUL; later
// versions end it with one, which leaves 260.
const std::string kLongModulePath = "C:\\" + std::string(293, 'd') + "\\W.dll";

std::uint32_t FillWithoutNul(char* buffer, std::uint32_t size) {
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(kLongModulePath.size(), size));
    kLongModulePath.copy(buffer, n);
    return n;
}

std::uint32_t FillWithNul(char* buffer, std::uint32_t size) {
    const std::uint32_t n = size - 1;
    kLongModulePath.copy(buffer, n);
    buffer[n] = '\0';
    return size;
}

TEST(Sections, LongModuleFileNameIsCutAtTheBuffer) {
    const struct {
        const char* Label;
        platform::testing::ModuleFileNameSource Source;
        std::size_t Length;
    } cases[] = {{"buffer filled, no NUL", FillWithoutNul, 261}, {"NUL in the last byte", FillWithNul, 260}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        RunUnloadSection(Section::UtilityLibrary);
        platform::testing::SetModuleFileNameSource(c.Source);
        RunLoadSection(Section::UtilityLibrary);
        platform::testing::SetModuleFileNameSource(nullptr);
        EXPECT_EQ(ModuleFileName, kLongModulePath.substr(0, c.Length));
    }
    RunUnloadSection(Section::UtilityLibrary);
    RunLoadSection(Section::UtilityLibrary);
    EXPECT_NE(ModuleFileName.find("wrenfold-tests"), std::string::npos);
}

TEST(Sections, Kernel32EntriesFollowTheLibrary) {
    if (platform::IsWindows()) {
        EXPECT_TRUE(Kernel32Lib->IsLoaded());
        EXPECT_NE(FindFirstFileWEntry, nullptr);
        EXPECT_NE(FindNextFileWEntry, nullptr);
    } else {
        // No kernel32 here: both stay null and loading goes on.
        EXPECT_FALSE(Kernel32Lib->IsLoaded());
        EXPECT_EQ(FindFirstFileWEntry, nullptr);
        EXPECT_EQ(FindNextFileWEntry, nullptr);
    }
}

TEST(Sections, SecondLoadDoesNothing) {
    TStringListX* const shared = SharedStringList;
    TDLL* const kernel32 = Kernel32Lib;
    RunLoadSections();
    EXPECT_EQ(SharedStringList, shared);
    EXPECT_EQ(Kernel32Lib, kernel32);
    EXPECT_EQ(LoadCount(Section::UtilityLibrary), -2);
    // The counter is literal: one unload brings it back to -1, where the
    // work is still in place.
    RunUnloadSections();
    EXPECT_EQ(LoadCount(Section::UtilityLibrary), -1);
    EXPECT_EQ(SharedStringList, shared);
}

TEST(Sections, UnloadReleasesAndUnloadWithoutLoadDoesNothing) {
    SharedStringList->Add("left by a user of the library");
    ScratchBlocks->Add(std::malloc(8));
    ScratchBlocks->Add(std::malloc(8));
    RunUnloadSections();
    EXPECT_EQ(LoadCount(Section::UtilityLibrary), 0);
    EXPECT_EQ(SharedStringList, nullptr);
    EXPECT_EQ(ScratchBlocks, nullptr);
    EXPECT_EQ(ProblemLog, nullptr);
    EXPECT_EQ(Kernel32Lib, nullptr);
    EXPECT_EQ(FindFirstFileWEntry, nullptr);
    EXPECT_TRUE(CommandArgs.empty());
    EXPECT_TRUE(ModuleFileName.empty());
    EXPECT_EQ(OidToName, nullptr);

    // An unload without a load: nothing to free, and the count goes to 1...
    RunUnloadSections();
    EXPECT_EQ(LoadCount(Section::UtilityLibrary), 1);
    // ...so the next load does nothing either.
    RunLoadSections();
    EXPECT_EQ(LoadCount(Section::UtilityLibrary), 0);
    EXPECT_EQ(SharedStringList, nullptr);

    // From 0 the load works again; the other tests need the state back.
    RunLoadSections();
    EXPECT_EQ(LoadCount(Section::UtilityLibrary), -1);
    ASSERT_NE(SharedStringList, nullptr);
    EXPECT_EQ(SharedStringList->Count(), 0);
    EXPECT_NE(OidToName, nullptr);
}

std::string Narrow(const std::u16string& units) {
    std::string out;
    const text::UtfResult result = text::Utf16ToUtf8(units, out);
    return result.Error == text::UtfError::None ? out : "<not UTF-16: " + out + "...>";
}

// ctest runs this with known arguments (see tests/CMakeLists.txt) and names
// the arguments after the program in WRENFOLD_EXPECT_ARGS, separated by '|'.
TEST(CommandArgs, MatchTheCommandLine) {
    const char* expected = std::getenv("WRENFOLD_EXPECT_ARGS");
    if (expected == nullptr) GTEST_SKIP() << "run by ctest with known arguments";
    std::vector<std::string> want;
    const std::string all = expected;
    if (!all.empty()) {
        std::size_t start = 0;
        for (;;) {
            const auto bar = all.find('|', start);
            want.push_back(all.substr(start, bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
    }
    ASSERT_EQ(CommandArgCount, static_cast<std::int32_t>(want.size()));
    ASSERT_EQ(CommandArgs.size(), want.size() + 1);
    EXPECT_NE(Narrow(CommandArgs[0]).find("wrenfold-tests"), std::string::npos) << Narrow(CommandArgs[0]);
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(Narrow(CommandArgs[i + 1]), want[i]) << "argument " << i + 1;
    }
}

}  // namespace
}  // namespace wrenfold
