// wrenfold-conv with -o naming one of its inputs, on Windows: the file that
// replaces the input keeps what the input's attributes said of it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "test_support.h"
#include "tool_run.h"

namespace wrenfold {
namespace {

using testing_support::RunTool;
using testing_support::TempDir;
using testing_support::ToolResult;

TEST(ConvInPlaceWin32, AReadOnlyInputReplacedStaysReadOnly) {
    TempDir dir;
    const std::string note = dir.Join("note.txt");
    testing_support::WriteFile(note, "Gr\xFC\xDF" "e\n");
    ASSERT_TRUE(SetFileAttributesA(note.c_str(), FILE_ATTRIBUTE_READONLY));

    const ToolResult result = RunTool("wrenfold-conv", {"-f", "latin1", "-t", "utf-8", "-o", "note.txt", "note.txt"},
                                      "", dir.Path());
    const DWORD attributes = GetFileAttributesA(note.c_str());
    // Lets TempDir remove the file.
    SetFileAttributesA(note.c_str(), FILE_ATTRIBUTE_NORMAL);

    if (result.Status == 0) {
        // Replaced: the file's permission is kept, as when it is replaced
        // on Linux.
        EXPECT_EQ(testing_support::ReadFile(note), "Gr\xC3\xBC\xC3\x9F" "e\n");
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
        EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u) << "attributes 0x" << std::hex << attributes;
    } else {
        // Refused: the file is left as it was.
        EXPECT_EQ(testing_support::ReadFile(note), "Gr\xFC\xDF" "e\n") << result.Err;
    }
}

// The null device as input and output: nothing to read, nothing kept, and
// no report that the device is not there (the C runtime's stat does not
// see devices).
TEST(ConvInPlaceWin32, TheNullDeviceAsInputAndOutputConvertsNothing) {
    TempDir dir;
    for (const char* output : {"NUL", "nul"}) {
        SCOPED_TRACE(output);
        const ToolResult result = RunTool("wrenfold-conv", {"-f", "utf-8", "-t", "utf-8", "-o", output, "NUL"}, "",
                                          dir.Path());
        EXPECT_EQ(result.Status, 0);
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(result.Err, "");
    }
}

}  // namespace
}  // namespace wrenfold
