// SysErrorText and LastErrorText, through whatever message table the
// platform has (FormatMessageA, or strerror natively).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "test_support.h"
#include "util/syserror.h"

namespace wrenfold {
namespace {

using testing_support::Hex;

// "File not found" on Windows, ENOENT natively: every platform has a text.
constexpr std::uint32_t kKnownCode = 2;

TEST(SysErrorTextTest, KnownCodeKeepsTheSystemsLineBreak) {
    const std::string text = SysErrorText(kKnownCode);
    ASSERT_GT(text.size(), 2u) << Hex(text);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << Hex(text);
    EXPECT_EQ(text.find('\0'), std::string::npos) << Hex(text);
    EXPECT_EQ(text.find("System error"), std::string::npos) << text;
}

struct UnknownCase {
    std::uint32_t Code;
    const char* Expected;
};

// The system hands back no buffer: the text must come from the code alone.
TEST(SysErrorTextTest, UnknownCodeGivesTheFallback) {
    const UnknownCase cases[] = {
        {0x7FFFFFF0u, "System error 2147483632"},
        {0x7FFFFFFFu, "System error 2147483647"},
        {0x2000ABCDu, "System error 536914893"},
    };
    for (const auto& c : cases) {
        // Twice, so that a text left over from an earlier call would show.
        EXPECT_EQ(SysErrorText(c.Code), c.Expected);
        EXPECT_EQ(SysErrorText(kKnownCode).find("System error"), std::string::npos);
        EXPECT_EQ(SysErrorText(c.Code), c.Expected);
    }
}

TEST(LastErrorTextTest, ReadsTheLastErrorCode) {
    platform::SetLastError(kKnownCode);
    EXPECT_EQ(LastErrorText(), SysErrorText(kKnownCode));
    platform::SetLastError(0x7FFFFFF0u);
    EXPECT_EQ(LastErrorText(), "System error 2147483632");
}

TEST(LastErrorTextTest, ReadsTheCallingThreadsOwnCode) {
    platform::SetLastError(kKnownCode);
    std::string other;
    std::thread([&] {
        platform::SetLastError(0x7FFFFFF0u);
        other = LastErrorText();
    }).join();
    EXPECT_EQ(other, "System error 2147483632");
    platform::SetLastError(kKnownCode);
    EXPECT_EQ(LastErrorText(), SysErrorText(kKnownCode));
}

}  // namespace
}  // namespace wrenfold
