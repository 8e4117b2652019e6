// wrenfold-host given an empty name where a DLL or a folder goes: a slip (an
// unset variable in a script), refused as a usage error rather than taken
// for no name at all, which loaded the DLL beside the host or stayed in the
// current folder and reported success.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "tool_run.h"

namespace wrenfold {
namespace {

using testing_support::RunTool;
using testing_support::TempDir;
using testing_support::ToolResult;

TEST(HostToolArguments, AnEmptyNameIsAUsageError) {
    const struct {
        const char* Label;
        std::vector<std::string> Args;
        std::string Err;
    } kCases[] = {
        {"empty DLL", {"--record-help", ""}, "wrenfold-host: '': the DLL's name is empty (see wrenfold-host -h)\n"},
        {"empty DLL before another",
         {"--record-help", "", "C:\\no such folder\\Wrenfold.dll"},
         "wrenfold-host: '': the DLL's name is empty (see wrenfold-host -h)\n"},
        {"empty folder",
         {"--record-help", "--cwd", "", "C:\\no such folder\\Wrenfold.dll"},
         "wrenfold-host: --cwd: needs a folder (see wrenfold-host -h)\n"},
    };
    TempDir dir;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Label);
        const ToolResult result = RunTool("wrenfold-host", c.Args, "", dir.Path());
        EXPECT_EQ(result.Status, 2) << result.Out << result.Err;
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(result.Err, c.Err);
    }
}

// Window numbers that the command-line checker cannot pass as they are: an
// empty one and one with a space at its end. Neither is a number.
TEST(HostToolArguments, AWindowWithNothingOrASpaceAfterIsNotANumber) {
    const struct {
        const char* Label;
        std::string Window;
        std::string Err;
    } kCases[] = {
        {"empty", "", "wrenfold-host: --window: '' is not a number (see wrenfold-host -h)\n"},
        {"space after", "5 ", "wrenfold-host: --window: '5 ' is not a number (see wrenfold-host -h)\n"},
        {"tab after", "5\t", "wrenfold-host: --window: '5\\x09' is not a number (see wrenfold-host -h)\n"},
    };
    TempDir dir;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Label);
        const ToolResult result = RunTool("wrenfold-host", {"--record-help", "--window", c.Window}, "", dir.Path());
        EXPECT_EQ(result.Status, 2) << result.Out << result.Err;
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(result.Err, c.Err);
    }
}

// Standard output as the bytes it holds (RunTool gives them unchanged): each
// line ends with "\n" alone, as wrenfold-conv's and wrenfold-oid's do.
TEST(HostToolArguments, LinesEndWithALineFeedAlone) {
    TempDir dir;
    const ToolResult result = RunTool("wrenfold-host", {"--version"}, "", dir.Path());
    EXPECT_EQ(result.Status, 0) << result.Err;
    ASSERT_FALSE(result.Out.empty());
    EXPECT_EQ(result.Out.find('\r'), std::string::npos) << result.Out;
    EXPECT_EQ(result.Out.back(), '\n');
}

}  // namespace
}  // namespace wrenfold
