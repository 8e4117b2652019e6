// DirectoryPart, WithTrailingSeparator, DirExists.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "directory_part_cases.h"
#include "platform/test_hooks.h"
#include "test_support.h"
#include "util/paths.h"

namespace wrenfold {
namespace {

using testing_support::DirectoryPartCase;
using testing_support::Hex;

bool NoLeadBytes(std::uint8_t) { return false; }
// 0x95 lies in the first range, so the pair 0x95 0x5C is one character here and its 0x5C is a
// trail byte, not a backslash.
bool Cp932LeadBytes(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The cases are checked under a predicate of our own, whatever code page the
// process runs with; the real one comes back afterwards.
class LeadByteFixture : public ::testing::Test {
protected:
    // Sets a hook outside the fixture that stays in force until TearDown, so a test calls this
    // before its first Check.
    void Use(platform::testing::LeadBytePredicate predicate) { platform::testing::SetLeadBytePredicate(predicate); }
    void TearDown() override { platform::testing::SetLeadBytePredicate(nullptr); }

    // The hex form is printed beside the raw path because bytes above 0x7F may not show up
    // readably in the test output.
    static void Check(const DirectoryPartCase& c) {
        const std::string got = DirectoryPart(c.Path);
        EXPECT_EQ(got, c.Expected) << "path " << Hex(c.Path) << " (" << c.Path << "): got " << Hex(got) << ", expected "
                                   << Hex(c.Expected);
    }
};

using DirectoryPartTest = LeadByteFixture;

// The path is cut after its last '\\' or ':'. A final backslash is then dropped, unless it is the
// whole result or follows another separator. So "C:\\Mail\\Client.exe" gives "C:\\Mail", while
// "C:\\Client.exe" keeps "C:\\" because a ':' stands before the backslash.
TEST_F(DirectoryPartTest, SingleByteCodePage) {
    Use(NoLeadBytes);
    const DirectoryPartCase cases[] = {
        {"C:\\Mail\\Client.exe", "C:\\Mail"},
        {"C:\\Client.exe", "C:\\"},
        {"C:Client.exe", "C:"},
        {"Client.exe", ""},
        {"\\Client.exe", "\\"},
        {"\\\\server\\share\\Client.exe", "\\\\server\\share"},
        {"C:\\Mail\\", "C:\\Mail"},
        {"C:\\Mail\\\\Client.exe", "C:\\Mail\\\\"},
        {"", ""},
        {"C:", "C:"},
        {"C:\\", "C:\\"},
        {"\\", "\\"},
        {"\\\\", "\\\\"},
        {"\\\\Client.exe", "\\\\"},
        {"C:\\\\\\x", "C:\\\\\\"},
        {"a\\b", "a"},
        {"Mail\\", "Mail"},
        // A ':' anywhere separates; a trailing ':' is kept.
        {"C:\\Mail\\file:stream", "C:\\Mail\\file:"},
        {"C:\\Mail:\\x", "C:\\Mail:\\"},
        // '/' is no separator here.
        {"C:/Mail/Client.exe", "C:"},
        {"Mail/Client.exe", ""},
        // Without double-byte characters every 0x5C separates.
        {"C:\\\x95\x5C", "C:\\\x95"},
        {"C:\\\x95\x5C\\a.exe", "C:\\\x95\x5C\\"},
    };
    for (const auto& c : cases) Check(c);
}

TEST_F(DirectoryPartTest, DoubleByteCodePage) {
    Use(Cp932LeadBytes);
    for (const auto& c : testing_support::kDoubleByteDirectoryPartCases) Check(c);
}

// ASCII bytes are all below 0x81, so none of them is a lead byte and the results must match those
// of the single-byte test.
TEST_F(DirectoryPartTest, AsciiPathsAreTheSameUnderADoubleByteCodePage) {
    Use(Cp932LeadBytes);
    Check({"C:\\Mail\\Client.exe", "C:\\Mail"});
    Check({"C:\\Mail\\\\Client.exe", "C:\\Mail\\\\"});
    Check({"\\\\server\\share\\Client.exe", "\\\\server\\share"});
}

// --- WithTrailingSeparator -------------------------------------------------

struct TrailingCase {
    std::string Path;
    std::string Expected;
};

// Unlike in DirectoryPart, '/' counts as a separator here. What gets appended is still a
// backslash, so "C:/Mail" becomes "C:/Mail\\". Nothing is ever removed: a path ending in two
// separators keeps both.
TEST(WithTrailingSeparatorTest, AppendsABackslashUnlessASeparatorEndsThePath) {
    const TrailingCase cases[] = {
        {"C:\\Mail", "C:\\Mail\\"},
        {"C:\\Mail\\", "C:\\Mail\\"},
        {"C:/Mail/", "C:/Mail/"},
        {"C:/Mail", "C:/Mail\\"},
        {"", "\\"},
        {"\\", "\\"},
        {"/", "/"},
        {"C:", "C:\\"},
        {"C:\\", "C:\\"},
        {"C:\\Mail\\\\", "C:\\Mail\\\\"},
        // The test is by bytes: a trail byte 0x5C counts as a separator.
        {"C:\\\x95\x5C", "C:\\\x95\x5C"},
    };
    for (const auto& c : cases) {
        const std::string got = WithTrailingSeparator(c.Path);
        EXPECT_EQ(got, c.Expected) << "path " << Hex(c.Path) << ": got " << Hex(got);
    }
}

// --- DirExists ----------------------------------------------------------------

TEST(DirExistsTest, OnlyAnExistingFolderCounts) {
    testing_support::TempDir dir;
    const std::string folder = dir.Join("folder");
    const std::string file = dir.Join("file.txt");
    testing_support::MakeDir(folder);
    testing_support::WriteFile(file, "x");
    EXPECT_TRUE(DirExists(dir.Path()));
    EXPECT_TRUE(DirExists(folder));
    // The file does exist, so a check for mere existence would fail here.
    EXPECT_FALSE(DirExists(file));
    EXPECT_FALSE(DirExists(dir.Join("missing")));
    // Here the parent is missing as well, which must give a plain false like any other absent
    // path.
    EXPECT_FALSE(DirExists(dir.Join("missing") + "/" + "deeper"));
    EXPECT_FALSE(DirExists(""));
}

}  // namespace
}  // namespace wrenfold
