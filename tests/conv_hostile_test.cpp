// wrenfold-conv on hostile command lines and inputs, run as its own process
// with exactly these arguments: charset names that are unknown, empty,
// very long, non-ASCII or full of control bytes; invalid options; inputs
// that cannot be opened or read. Each ends with the status and the clear
// message given here, and nothing else.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"
#include "tool_run.h"

namespace wrenfold {
namespace {

using testing_support::Hex;
using testing_support::RunTool;
using testing_support::TempDir;
using testing_support::ToolResult;

struct HostileCase {
    std::string Label;
    std::vector<std::string> Args;
    std::string Input;  // standard input
    int Status;
    std::string Out;
    // The whole of standard error: one of these, where "*" stands for any
    // text within a line (the system's words for a failed open).
    std::vector<std::string> Err;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.Label << ": args";
    for (const std::string& arg : c.Args) *os << " [" << Hex(arg) << "]";
    *os << " input [" << Hex(c.Input) << "]";
}

bool Matches(const char* text, const char* pattern) {
    if (*pattern == '\0') return *text == '\0';
    if (*pattern == '*') {
        for (const char* t = text;; ++t) {
            if (Matches(t, pattern + 1)) return true;
            if (*t == '\0' || *t == '\n') return false;
        }
    }
    return *text == *pattern && Matches(text + 1, pattern + 1);
}

std::vector<std::string> Unknown(const std::string& shown) {
    return {"wrenfold-conv: unknown charset '" + shown + "'\n"};
}
std::vector<std::string> Usage(const std::string& problem) {
    return {"wrenfold-conv: " + problem + " (see wrenfold-conv -h)\n"};
}

const std::string kLongName(20000, 'x');

const HostileCase kCases[] = {
    {"unknown name", {"-f", "latin99", "-t", "utf-8"}, "A", 2, "", Unknown("latin99")},
    {"unknown target", {"-f", "utf-8", "-t", "utf-99"}, "A", 2, "", Unknown("utf-99")},
    // Known to the standard family alone, it says so.
    {"standard target",
     {"-f", "utf-8", "-t", "utf-16"},
     "A",
     2,
     "",
     {"wrenfold-conv: 'utf-16' is a standard charset: use -S\n"}},
    // The empty name is a key like any other: iso-8859-1.
    {"empty source name", {"-f", "", "-t", "utf-8"}, "A\xE9", 0, "A\xC3\xA9", {""}},
    {"empty target name", {"-f", "utf-8", "-t", ""}, "A\xC3\xA9", 0, "A\xE9", {""}},
    // A failure names the charset as -l shows it: the empty key as ''.
    {"byte without character under the empty name",
     {"-f", "", "-t", "utf-8"},
     std::string("A\0", 2),
     1,
     "A",
     {"wrenfold-conv: -: byte 1: byte 0x00 has no character in ''\n"}},
    // Spaces, '-' and '_' do not count, but a name of nothing else is none.
    {"name with a trailing space", {"-f", "utf-8 ", "-t", "utf-8"}, "A", 0, "A", {""}},
    {"name of separators only", {"-f", "- _", "-t", "utf-8"}, "A", 2, "", Unknown("- _")},
    {"very long name", {"-f", "utf-8", "-t", kLongName}, "A", 2, "", Unknown(kLongName)},
    // Only A-Z are lowered: a non-ASCII capital stays, in UTF-8 or ANSI.
    {"non-ASCII name in UTF-8", {"-f", "\xC3\x9CTF-8", "-t", "utf-8"}, "A", 2, "", Unknown("\xC3\x9CTF-8")},
    {"non-ASCII name in ANSI", {"-f", "utf-8", "-t", "\xC9SO-8859-2"}, "A", 2, "", Unknown("\xC9SO-8859-2")},
    {"capitals are lowered", {"-f", "UTF-8", "-t", "ISO-8859-2"}, "\xC5\xBD", 0, "\xAE", {""}},
    {"line end in a name",
     {"-f", "utf-8\nwrenfold-conv: ok", "-t", "utf-8"},
     "A",
     2,
     "",
     Unknown("utf-8\\x0Awrenfold-conv: ok")},
    {"terminal escape in a name", {"-f", "utf-8", "-t", "\x1B[2J\x7F"}, "A", 2, "", Unknown("\\x1B[2J\\x7F")},
    {"option without its name", {"-t", "utf-8", "-f"}, "", 2, "", Usage("-f: needs a charset name")},
    {"option with a value glued on",
     {"--char-refs=yes", "-f", "utf-8", "-t", "utf-8"},
     "",
     2,
     "",
     Usage("--char-refs: takes no value")},
    // As iconv takes them: the rest of the word is -f's charset name.
    {"options run together", {"-ft", "utf-8"}, "", 2, "", Unknown("t")},
    {"control bytes in an option", {"-\x1B[0m"}, "", 2, "", Usage("-\\x1B (in -\\x1B[0m): unknown option")},
    {"list with more", {"-l", "file"}, "", 2, "", Usage("-l: takes no other arguments")},
    {"help with more", {"-h", "file"}, "", 2, "", Usage("-h: takes no other arguments")},
    // The option that takes no company is named, wherever it stands.
    {"help after other options", {"-f", "utf-8", "-h"}, "", 2, "", Usage("-h: takes no other arguments")},
    {"list after a file", {"file", "-l"}, "", 2, "", Usage("-l: takes no other arguments")},
    {"version after a flag", {"-c", "--version"}, "", 2, "", Usage("--version: takes no other arguments")},
    {"target without its name", {"-f", "utf-8", "-t"}, "", 2, "", Usage("-t: needs a charset name")},
    // After "--" a name that looks like an option is a file.
    {"file named like an option",
     {"-f", "utf-8", "-t", "utf-8", "--", "-c"},
     "",
     1,
     "",
     {"wrenfold-conv: -c: cannot open: *\n"}},
    // An empty file name shows as '', as the empty charset key does.
    {"empty file name", {"-f", "utf-8", "-t", "utf-8", ""}, "", 1, "", {"wrenfold-conv: '': cannot open: *\n"}},
    {"empty output name",
     {"-f", "utf-8", "-t", "utf-8", "-o", ""},
     "A",
     1,
     "",
     {"wrenfold-conv: '': cannot open for writing: *\n"}},
    {"file name with a line end",
     {"-f", "utf-8", "-t", "utf-8", "no\nfile"},
     "",
     1,
     "",
     {"wrenfold-conv: no\\x0Afile: cannot open: *\n"}},
    // A folder opens on POSIX and fails at the first read, Windows refuses
    // to open it: the same words for both.
    {"folder as input",
     {"-f", "utf-8", "-t", "utf-8", "folder"},
     "",
     1,
     "",
     {"wrenfold-conv: folder: is a directory\n"}},
    // The output is made before the inputs are read, yet an input that did
    // not exist is still one that cannot be opened.
    {"missing file named as the output too",
     {"-f", "utf-8", "-t", "utf-8", "-o", "gone.txt", "gone.txt"},
     "",
     1,
     "",
     {"wrenfold-conv: gone.txt: cannot open: *\n"}},
    {"missing file, then one that converts",
     {"-c", "-f", "iso-8859-1", "-t", "utf-8", "gone.txt", "-"},
     "\xE9",
     1,
     "\xC3\xA9",
     {"wrenfold-conv: gone.txt: cannot open: *\n"}},
};

class ConvHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(ConvHostile, GivesTheStatusAndMessage) {
    const HostileCase& c = GetParam();
    TempDir dir;
    testing_support::MakeDir(dir.Join("folder"));
    const ToolResult result = RunTool("wrenfold-conv", c.Args, c.Input, dir.Path());
    EXPECT_EQ(result.Status, c.Status) << result.Err;
    EXPECT_EQ(Hex(result.Out), Hex(c.Out));
    bool matched = false;
    for (const std::string& pattern : c.Err) matched = matched || Matches(result.Err.c_str(), pattern.c_str());
    EXPECT_TRUE(matched) << "standard error:\n" << result.Err << "expected:\n" << c.Err.front();
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvHostile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             return testing_support::CaseName(info.index, info.param.Label);
                         });

}  // namespace
}  // namespace wrenfold
