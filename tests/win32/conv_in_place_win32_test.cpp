// wrenfold-conv with -o naming one of its inputs, on Windows: the file that
// replaces the input keeps what the input's attributes said of it; an input
// that standard output is appended to is not read.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "tool_run.h"
#include "tool_run_win32.h"

namespace wrenfold {
namespace {

using testing_support::RunTool;
using testing_support::TempDir;
using testing_support::ToolResult;

TEST(ConvInPlaceWin32, AReadOnlyInputReplacedStaysReadOnly) {
    TempDir dir;
    const std::string note = dir.Join("note.txt");
    testing_support::WriteFile(note,
                               "Gr\xFC\xDF"
                               "e\n");
    ASSERT_TRUE(SetFileAttributesA(note.c_str(), FILE_ATTRIBUTE_READONLY));

    const ToolResult result =
        RunTool("wrenfold-conv", {"-f", "latin1", "-t", "utf-8", "-o", "note.txt", "note.txt"}, "", dir.Path());
    const DWORD attributes = GetFileAttributesA(note.c_str());
    // Lets TempDir remove the file.
    SetFileAttributesA(note.c_str(), FILE_ATTRIBUTE_NORMAL);

    if (result.Status == 0) {
        // Replaced: the file's permission is kept, as when it is replaced
        // on Linux.
        EXPECT_EQ(testing_support::ReadFile(note),
                  "Gr\xC3\xBC\xC3\x9F"
                  "e\n");
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
        EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u) << "attributes 0x" << std::hex << attributes;
    } else {
        // Refused: the file is left as it was.
        EXPECT_EQ(testing_support::ReadFile(note),
                  "Gr\xFC\xDF"
                  "e\n")
            << result.Err;
    }
}

// The null device as input and output: nothing to read, nothing kept, and
// no report that the device is not there (the C runtime's stat does not
// see devices).
TEST(ConvInPlaceWin32, TheNullDeviceAsInputAndOutputConvertsNothing) {
    TempDir dir;
    for (const char* output : {"NUL", "nul"}) {
        SCOPED_TRACE(output);
        const ToolResult result =
            RunTool("wrenfold-conv", {"-f", "utf-8", "-t", "utf-8", "-o", output, "NUL"}, "", dir.Path());
        EXPECT_EQ(result.Status, 0);
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(result.Err, "");
    }
}

// wrenfold-conv in `dir` with `args`, its standard output appended to the
// file `appendTo` as cmd's ">>" does, and its standard input from the file
// `input` (NUL when empty). A run that makes `appendTo` grow past 4 MiB is
// stopped. The exit status, -1 when stopped or not started.
int RunAppendingTo(const TempDir& dir, const std::vector<std::string>& args, const std::string& appendTo,
                   const std::string& input, std::string& err) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const std::string errPath = dir.Join("err.txt");
    HANDLE out = CreateFileA(dir.Join(appendTo).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE in =
        CreateFileA(input.empty() ? "NUL" : dir.Join(input).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE errFile = CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER zero{};
    SetFilePointerEx(out, zero, nullptr, FILE_END);
    const int status = testing_support::RunProcess(
        testing_support::BinDir() + "\\wrenfold-conv.exe", args, in, out, errFile, dir.Path(), [&] {
            LARGE_INTEGER size{};
            return !GetFileSizeEx(out, &size) || size.QuadPart <= 4 * 1024 * 1024;
        });
    for (HANDLE h : {out, in, errFile}) {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    err.clear();
    for (const char c : testing_support::ReadFile(errPath)) {
        if (c != '\r') err += c;
    }
    return status;
}

// Reading on would take in what has been written, and the run would not end
// before the disk was full.
TEST(ConvOutputIntoAnInputWin32, AnInputThatStandardOutputIsAppendedToIsNotRead) {
    const struct {
        const char* Label;
        std::vector<std::string> Args;
        std::string Input;
        std::string Err;
    } kCases[] = {
        {"named",
         {"-f", "latin1", "-t", "utf-8", "in.txt"},
         "",
         "wrenfold-conv: in.txt: not read, since standard output writes into it\n"},
        {"standard input",
         {"-f", "latin1", "-t", "utf-8"},
         "in.txt",
         "wrenfold-conv: -: not read, since standard output writes into it\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Label);
        TempDir dir;
        const std::string original(300000, 'a');
        testing_support::WriteFile(dir.Join("in.txt"), original);
        std::string err;
        EXPECT_EQ(RunAppendingTo(dir, c.Args, "in.txt", c.Input, err), 1);
        EXPECT_EQ(err, c.Err);
        const std::string after = testing_support::ReadFile(dir.Join("in.txt"));
        EXPECT_EQ(after.size(), original.size());
        EXPECT_TRUE(after == original);
    }
}

// The file is replaced in place: a hard link to it sees the new contents.
TEST(ConvInPlaceWin32, AHardLinkSeesTheNewContents) {
    TempDir dir;
    const std::string note = dir.Join("note.txt");
    testing_support::WriteFile(note, "\xE9");
    ASSERT_TRUE(CreateHardLinkA(dir.Join("other.txt").c_str(), note.c_str(), nullptr));
    const ToolResult result =
        RunTool("wrenfold-conv", {"-f", "latin1", "-t", "utf-8", "-o", "note.txt", "note.txt"}, "", dir.Path());
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(testing_support::ReadFile(note), "\xC3\xA9");
    EXPECT_EQ(testing_support::ReadFile(dir.Join("other.txt")), "\xC3\xA9");
}

// A temporary file of the tool's name that a living process holds open
// stays; one that no process holds, as a killed run leaves it, goes.
TEST(ConvInPlaceWin32, OnlyTemporaryFilesThatNoOneHoldsAreRemoved) {
    TempDir dir;
    testing_support::WriteFile(dir.Join("note.txt"), "\xE9");
    const std::string held = dir.Join(".wrenfold-conv-1-0");
    const std::string left = dir.Join(".wrenfold-conv-2-0");
    testing_support::WriteFile(held, "held");
    testing_support::WriteFile(left, "left");
    const HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const ToolResult result =
        RunTool("wrenfold-conv", {"-f", "latin1", "-t", "utf-8", "-o", "note.txt", "note.txt"}, "", dir.Path());
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(GetFileAttributesA(left.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA(held.c_str()), INVALID_FILE_ATTRIBUTES);
    CloseHandle(holder);
}

}  // namespace
}  // namespace wrenfold
