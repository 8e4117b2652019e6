// wrenfold-mime end to end: what it writes, what it reports and its exit
// status, natively and as the .exe under Wine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "tool_run.h"

namespace wrenfold {
namespace {

using testing_support::Hex;

struct ToolCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Input;
    int Status;
    std::string Out;
    std::string Err;
};

TEST(MimeTool, Table) {
    const ToolCase kCases[] = {
        {"Base64Encode", {"base64"}, "foobar!", 0, "Zm9vYmFyIQ==\r\n", ""},
        {"Base64Decode", {"base64", "-d"}, "Zm9v\r\nYmFy\r\n", 0, "foobar", ""},
        {"Base64DecodeFault",
         {"base64", "-d"},
         "Zm9vY*mFy",
         1,
         "foo",
         "wrenfold-mime: -: byte 5: byte 0x2A is not a base64 character\n"},
        {"Base64DecodeGoesOn",
         {"base64", "-d", "-c"},
         "Zm9v*Ym Fy",
         1,
         "foobar",
         "wrenfold-mime: -: byte 4: byte 0x2A is not a base64 character\nwrenfold-mime: skipped 1 characters\n"},
        {"Base64Truncated",
         {"base64", "-d"},
         "Zm9vYm",
         1,
         "foo",
         "wrenfold-mime: -: byte 4: the input ends inside a quantum\n"},
        {"QPEncode", {"qp"}, "caf\xC3\xA9 =\r\n", 0, "caf=C3=A9 =3D\r\n", ""},
        {"QPEncodeBinary", {"qp", "--binary"}, "a\r\n", 0, "a=0D=0A", ""},
        {"QPDecode", {"qp", "-d"}, "caf=C3=a9 =\r\nx  \r\n", 0, "caf\xC3\xA9 x\r\n", ""},
        {"QPDecodeStops",
         {"qp", "-d"},
         "a=ZZb=41",
         1,
         "a=",
         "wrenfold-mime: -: byte 1: \"=\" begins neither an escape of two hexadecimal digits nor a soft line break\n"},
        {"QPDecodeGoesOn",
         {"qp", "-d", "-c"},
         "a=ZZb=41",
         1,
         "a=ZZbA",
         "wrenfold-mime: -: byte 1: \"=\" begins neither an escape of two hexadecimal digits nor a soft line "
         "break\nwrenfold-mime: kept 1 bad escapes as they stand\n"},
        {"QEncode", {"q"}, "a b?", 0, "a_b=3F", ""},
        {"QDecode", {"q", "-d"}, "a_b=3F", 0, "a b?", ""},
        {"HeaderDecode",
         {"header", "-d", "=?ISO-8859-1?Q?Keld_J=F8rn?= <k@d.dk>"},
         "",
         0,
         "Keld J\xC3\xB8rn <k@d.dk>\n",
         ""},
        {"HeaderDecodeStdin",
         {"header", "-d"},
         "=?utf-8?b?w6k=?=\r\n =?utf-8?q?=C3=A9?=\n",
         0,
         "\xC3\xA9\xC3\xA9\n",
         ""},
        {"HeaderDecodeFault",
         {"header", "-d", "x =?nope?q?a?=", "=?utf-8?q?b?="},
         "",
         1,
         "x =?nope?q?a?=\n",
         "wrenfold-mime: argument 1: byte 2: encoded word kept as it stands: unknown charset 'nope'\n"},
        {"HeaderDecodeGoesOn",
         {"header", "-d", "-c", "x =?nope?q?a?=", "=?utf-8?q?b?="},
         "",
         1,
         "x =?nope?q?a?=\nb\n",
         "wrenfold-mime: argument 1: byte 2: encoded word kept as it stands: unknown charset 'nope'\n"
         "wrenfold-mime: kept 1 encoded words as they stand\n"},
        // Text that is not ASCII comes on standard input: a Windows program's
        // arguments are the system's wide ones, which the test's ANSI launch
        // would make from these bytes taken as code page 1252.
        {"HeaderEncode", {"header", "--charset", "iso-8859-1"}, "Caf\xC3\xA9\n", 0, "=?iso-8859-1?Q?Caf=E9?=\n", ""},
        {"HeaderDecodeSystem", {"header", "-d", "--system", "=?us-ascii?q?=E9?="}, "", 0, "\xC3\xA9\n", ""},
        {"HeaderDecodeStandard",
         {"header", "-d", "=?us-ascii?q?=E9?="},
         "",
         1,
         "=?us-ascii?q?=E9?=\n",
         "wrenfold-mime: argument 1: byte 0: encoded word kept as it stands: byte 0xE9 has no character in us-ascii\n"},
        {"HeaderEncodeArgument", {"header", "a b", "c"}, "", 0, "=?utf-8?Q?a_b?=\n=?utf-8?Q?c?=\n", ""},
        {"HeaderEncodeUnencodable",
         {"header", "--charset", "iso-8859-1"},
         "\xE2\x82\xAC",
         1,
         "",
         "wrenfold-mime: -: U+20AC cannot be written in iso-8859-1\n"},
        {"UnknownCharset",
         {"header", "--charset", "x\ny", "a"},
         "",
         2,
         "",
         "wrenfold-mime: unknown charset 'x\\x0Ay'\n"},
        {"NoCommand",
         {},
         "",
         2,
         "",
         "wrenfold-mime: a command is needed: base64, qp, q or header (see wrenfold-mime -h)\n"},
        {"UnknownCommand", {"uu\x1B"}, "", 2, "", "wrenfold-mime: uu\\x1B: unknown command (see wrenfold-mime -h)\n"},
        {"UnknownOption",
         {"base64", "--charset", "x"},
         "",
         2,
         "",
         "wrenfold-mime: --charset: unknown option for base64 (see wrenfold-mime -h)\n"},
        {"MissingFile",
         {"base64", "-d", "no such file"},
         "",
         1,
         "",
         "wrenfold-mime: no such file: cannot open: No such file or directory\n"},
    };
    testing_support::TempDir dir;
    for (const ToolCase& c : kCases) {
        SCOPED_TRACE(std::string(c.Name) + " input " + Hex(c.Input));
        const testing_support::ToolResult result =
            testing_support::RunTool("wrenfold-mime", c.Args, c.Input, dir.Path());
        EXPECT_EQ(result.Status, c.Status);
        EXPECT_EQ(Hex(result.Out), Hex(c.Out)) << result.Out;
        EXPECT_EQ(result.Err, c.Err);
    }
}

// Each FILE is decoded on its own, with offsets from its start.
TEST(MimeTool, FilesInTurn) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir.Join("a.b64"), "Zm9v\r\n");
    testing_support::WriteFile(dir.Join("b.b64"), "YmFy*\r\n");
    const testing_support::ToolResult result =
        testing_support::RunTool("wrenfold-mime", {"base64", "-d", "-c", "a.b64", "b.b64"}, "", dir.Path());
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Out, "foobar");
    EXPECT_EQ(result.Err,
              "wrenfold-mime: b.b64: byte 4: byte 0x2A is not a base64 character\nwrenfold-mime: skipped 1 "
              "characters\n");
}

// A fault at the very end of a FILE ends the run as one inside it does,
// unless -c says to go on, whichever decoder meets it.
TEST(MimeTool, FaultAtTheEndOfAFileEndsTheRun) {
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::string First;
        std::string Second;
        std::string Out;
        std::string Err;
    } kCases[] = {
        {"Base64",
         {"base64", "-d"},
         "Zm9vYm",
         "YmFy",
         "foo",
         "wrenfold-mime: a: byte 4: the input ends inside a quantum\n"},
        {"QP",
         {"qp", "-d"},
         "x=4",
         "=41",
         "x=4",
         "wrenfold-mime: a: byte 1: \"=\" begins neither an escape of two hexadecimal digits nor a soft line break\n"},
        {"Q",
         {"q", "-d"},
         "x=4",
         "=41",
         "x=4",
         "wrenfold-mime: a: byte 1: \"=\" is not followed by two hexadecimal digits\n"},
        {"QPGoesOn",
         {"qp", "-d", "-c"},
         "x=4",
         "=41",
         "x=4A",
         "wrenfold-mime: a: byte 1: \"=\" begins neither an escape of two hexadecimal digits nor a soft line "
         "break\nwrenfold-mime: kept 1 bad escapes as they stand\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.Name) + " first " + Hex(c.First) + " second " + Hex(c.Second));
        testing_support::TempDir dir;
        testing_support::WriteFile(dir.Join("a"), c.First);
        testing_support::WriteFile(dir.Join("b"), c.Second);
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"a", "b"});
        const testing_support::ToolResult result = testing_support::RunTool("wrenfold-mime", args, "", dir.Path());
        EXPECT_EQ(result.Status, 1);
        EXPECT_EQ(Hex(result.Out), Hex(c.Out)) << result.Out;
        EXPECT_EQ(result.Err, c.Err);
    }
}

}  // namespace
}  // namespace wrenfold
