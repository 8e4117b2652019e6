// SysErrorText with the real FormatMessageA.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "util/syserror.h"

namespace wrenfold {
namespace {

using testing_support::Hex;

// Flags 0x1100 without an argument list: a message with inserts (193 is
// "%1 is not a valid Win32 application.") cannot be formatted.
TEST(SysErrorTextWin32Test, MessageWithInsertsGivesTheFallback) {
    EXPECT_EQ(SysErrorText(ERROR_BAD_EXE_FORMAT), "System error 193");
}

TEST(SysErrorTextWin32Test, TextIsTheSystemsOwn) {
    char* buffer = nullptr;
    const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
                                     ERROR_ACCESS_DENIED, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    ASSERT_NE(n, 0u);
    const std::string expected(buffer);
    ::LocalFree(buffer);
    const std::string text = SysErrorText(ERROR_ACCESS_DENIED);
    EXPECT_EQ(text, expected) << Hex(text);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << Hex(text);
}

TEST(SysErrorTextWin32Test, SuccessHasAMessage) {
    const std::string text = SysErrorText(ERROR_SUCCESS);
    EXPECT_EQ(text.find("System error"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << Hex(text);
}

// The error a failed call of the system leaves behind.
TEST(LastErrorTextWin32Test, ReadsTheErrorOfAFailedCall) {
    ASSERT_EQ(::GetFileAttributesA("C:\\wrenfold-no-such-file.none"), INVALID_FILE_ATTRIBUTES);
    const std::string text = LastErrorText();
    EXPECT_EQ(text, SysErrorText(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace wrenfold
