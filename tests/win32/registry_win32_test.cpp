// ReadRegStringDef against the real registry: the test writes its own values
// under its own key of HKEY_CURRENT_USER and removes them afterwards.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/exception.h"
#include "test_support.h"
#include "util/registry.h"

namespace wrenfold {
namespace {

using testing_support::Hex;

// Gives each test a key of its own. Put writes through the open handle, while Read goes by path
// through the code under test, which has to open and close the key itself.
class RealRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The suite, test and process id make the path unique, so runs side by side do not meet.
        KeyPath_ = std::string("Software\\WrenfoldTests\\") + info->test_suite_name() + "." + info->name() + "." +
                   std::to_string(GetCurrentProcessId());
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key_,
                                  nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegCloseKey(Key_);
        RegDeleteTreeA(HKEY_CURRENT_USER, KeyPath_.c_str());
    }

    // Stores exactly the bytes given and adds no NUL, so a test that wants a terminated string
    // must include it. That is what lets the cases store unterminated and empty data.
    void Put(const std::string& name, DWORD type, const std::string& bytes) {
        ASSERT_EQ(RegSetValueExA(Key_, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
    }
    // The default is not empty, so a value that reads as "" can be told from one that is missing.
    std::string Read(const std::string& name, const std::string& def = "<default>") {
        return ReadRegStringDef(platform::kHKeyCurrentUser, KeyPath_, name, def);
    }

    std::string KeyPath_;
    HKEY Key_ = nullptr;
};

struct TextCase {
    const char* Label;
    DWORD Type;
    std::string Stored;
    std::string Expected;
};

TEST_F(RealRegistry, TextValues) {
    // Lengths are spelled out so that the closing NUL is stored too: "left", NUL, "right", NUL
    // makes 11 bytes. Data of zero length reads as "" whatever its type, neither as the default
    // nor as a type error.
    const std::vector<TextCase> cases = {
        {"plain", REG_SZ, std::string("C:\\Mail\\Client.exe /x\0", 22), "C:\\Mail\\Client.exe /x"},
        // Wine's A-call adds the missing NUL; the native suite checks the raw case.
        {"no terminating NUL", REG_SZ, "abc", "abc"},
        {"embedded NUL", REG_SZ, std::string("left\0right\0", 11), "left"},
        {"expand text unexpanded", REG_EXPAND_SZ, std::string("%SystemRoot%\\x\0", 15), "%SystemRoot%\\x"},
        {"zero-length text", REG_SZ, "", ""},
        {"zero-length number", REG_DWORD, "", ""},
        {"zero-length binary", REG_BINARY, "", ""},
    };
    for (const auto& c : cases) {
        Put(c.Label, c.Type, c.Stored);
        const std::string got = Read(c.Label);
        EXPECT_EQ(got, c.Expected) << c.Label << ": got " << Hex(got);
    }
}

// Unlike the zero-length cases above, these hold data, so their type is refused even though a
// default was given.
TEST_F(RealRegistry, NonTextValuesFailWithTheirName) {
    const std::vector<std::pair<DWORD, std::string>> cases = {
        {REG_DWORD, std::string("\x01\x00\x00\x00", 4)},
        {REG_BINARY, "\x01\x02"},
        {REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
    };
    for (const auto& [type, bytes] : cases) {
        // The percent sign shows that the name reaches the message as plain text and is not taken
        // as a format.
        const std::string name = "value 100% of type " + std::to_string(type);
        Put(name, type, bytes);
        EXPECT_EQ(testing_support::MessageOf<Exception>([&] { Read(name); }), "Invalid data type for '" + name + "'");
    }
}

// The value is there, but its data cannot be had in the size asked: a
// failure that names the value, with the key closed all the same.
TEST_F(RealRegistry, DataThatCannotBeReadRaisesAndClosesTheKey) {
    // The value must exist before the fault is set up, or the read would end in the default
    // instead of the error. A name with "%s" would also spoil the message if it were used as a
    // format.
    Put("Grown 100%s", REG_SZ, std::string("abc\0", 4));
    testing_support::FailingRegistryDataRead fault;
    EXPECT_EQ(testing_support::MessageOf<Exception>([&] { Read("Grown 100%s"); }),
              "Failed to get data for 'Grown 100%s'");
    // One attempt at the data, with no retry after the failure.
    EXPECT_EQ(fault.DataReads(), 1);
    EXPECT_EQ(fault.KeysClosed(), 1);
}

// Absence is not an error, whether the value or its whole key is missing. ReadRegString takes no
// default and gives an empty string.
TEST_F(RealRegistry, MissingKeyOrValueGivesTheDefault) {
    EXPECT_EQ(Read("absent"), "<default>");
    EXPECT_EQ(ReadRegStringDef(platform::kHKeyCurrentUser, KeyPath_ + "\\no such key", "x", "dflt"), "dflt");
    EXPECT_EQ(ReadRegString(platform::kHKeyCurrentUser, KeyPath_ + "\\no such key", "x"), "");
}

// A backslash before the path is accepted, and an empty name reads the key's unnamed value.
TEST_F(RealRegistry, LeadingSeparatorAndUnnamedValue) {
    Put("", REG_SZ, std::string("unnamed\0", 8));
    EXPECT_EQ(ReadRegStringDef(platform::kHKeyCurrentUser, "\\" + KeyPath_, "", "<default>"), "unnamed");
}

// The 20001 stored bytes must come back as 20000 characters: nothing cut off, and the closing NUL
// dropped.
TEST_F(RealRegistry, LongValueIsReadWhole) {
    const std::string text(20000, 'x');
    Put("long", REG_SZ, text + '\0');
    EXPECT_EQ(Read("long"), text);
}

}  // namespace
}  // namespace wrenfold
