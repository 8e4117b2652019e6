// DirectoryPart with the system's own lead-byte test. Only meaningful when
// the process runs with code page 932; the ctest entry win32.cp932.* starts
// it under a Japanese locale, which Wine turns into that code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "directory_part_cases.h"
#include "platform/test_hooks.h"
#include "test_support.h"
#include "util/paths.h"

namespace wrenfold {
namespace {

using testing_support::Hex;

class DirectoryPartCp932 : public ::testing::Test {
protected:
    void SetUp() override {
        if (::GetACP() != 932) GTEST_SKIP() << "ANSI code page is " << ::GetACP() << ", not 932";
        // No stand-in: IsDBCSLeadByte of the real code page decides.
        platform::testing::SetLeadBytePredicate(nullptr);
    }
};

TEST_F(DirectoryPartCp932, SystemLeadBytesMatchTheTable) {
    // The table's ranges are cp932's; check that first, or a case failing
    // below could be the table's fault.
    for (int b = 0; b < 256; ++b) {
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        EXPECT_EQ(::IsDBCSLeadByte(static_cast<BYTE>(b)) != 0, lead) << "byte " << b;
    }
}

TEST_F(DirectoryPartCp932, DoubleByteCases) {
    for (const auto& c : testing_support::kDoubleByteDirectoryPartCases) {
        const std::string got = DirectoryPart(c.Path);
        EXPECT_EQ(got, c.Expected) << "path " << Hex(c.Path) << ": got " << Hex(got) << ", expected "
                                   << Hex(c.Expected);
    }
}

TEST_F(DirectoryPartCp932, AsciiCases) {
    EXPECT_EQ(DirectoryPart("C:\\Mail\\Client.exe"), "C:\\Mail");
    EXPECT_EQ(DirectoryPart("C:\\Mail\\\\Client.exe"), "C:\\Mail\\\\");
    EXPECT_EQ(DirectoryPart("C:\\Client.exe"), "C:\\");
}

}  // namespace
}  // namespace wrenfold
