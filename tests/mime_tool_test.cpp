// wrenfold-mime end to end: what it writes, what it reports and its exit
// status, natively and as the .exe under Wine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "tool_case.h"
#include "tool_run.h"

namespace wrenfold {
namespace {

using testing_support::Hex;

using testing_support::ToolCase;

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
         "wrenfold-mime: went on after 1 faults\n"},
        // Text that is not ASCII comes on standard input: a Windows program's
        // arguments are the system's wide ones, which the test's ANSI launch
        // would make from these bytes taken as code page 1252.
        {"HeaderEncode", {"header", "--charset", "iso-8859-1"}, "Caf\xC3\xA9\n", 0, "=?iso-8859-1?Q?Caf=E9?=\n", ""},
        {"HeaderDecodeSystem", {"header", "-d", "--system", "=?us-ascii?q?=E9?="}, "", 0, "\xC3\xA9\n", ""},
        {"HeaderDecodeStandard",
         {"header", "-d", "=?iso-8859-6?q?=A1?="},
         "",
         1,
         "=?iso-8859-6?q?=A1?=\n",
         "wrenfold-mime: argument 1: byte 0: encoded word kept as it stands: byte 0xA1 has no character in "
         "iso-8859-6\n"},
        // Printable ASCII needs no encoded word; a control character does.
        {"HeaderEncodeArgument", {"header", "a b", "c\x01"}, "", 0, "a b\n=?utf-8?Q?c=01?=\n", ""},
        {"HeaderEncodeUnencodable",
         {"header", "--charset", "iso-8859-1"},
         "\xE2\x82\xAC",
         1,
         "",
         "wrenfold-mime: -: byte 0: U+20AC cannot be written in iso-8859-1\n"},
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
         "wrenfold-mime: a command is needed: base64, qp, q, header, message, parts, part or extract (see "
         "wrenfold-mime -h)\n"},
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
    for (const ToolCase& c : kCases) testing_support::ExpectToolCase("wrenfold-mime", c, dir.Path());
}

// base64's line ends and widths, quoted-printable's lines, "Q" and the
// input's last line break, -c and its fault lines.
TEST(MimeTool, BodyLinesAndFaultLines) {
    const ToolCase kCases[] = {
        // Line ends and widths of base64, quoted-printable's lines.
        {"Base64Lf", {"base64", "--lf"}, "foobar!", 0, "Zm9vYmFyIQ==\n", ""},
        {"Base64Columns", {"base64", "-w", "4"}, "foobar", 0, "Zm9v\r\nYmFy\r\n", ""},
        {"Base64OneLine",
         {"base64", "-w", "0", "--lf"},
         std::string(90, 'A'),
         0,
         [] {
             std::string line;
             for (int i = 0; i < 30; ++i) line += "QUFB";
             return line + "\n";
         }(),
         ""},
        {"Base64BadColumns",
         {"base64", "-w", "x"},
         "",
         2,
         "",
         "wrenfold-mime: -w: x is not a number of columns from 0 to 100000 (see wrenfold-mime -h)\n"},
        {"QPLf", {"qp", "--lf"}, std::string(80, 'a'), 0, std::string(75, 'a') + "=\naaaaa", ""},
        {"QPSoftBreaksAsTheText",
         {"qp"},
         "x\n" + std::string(80, 'a') + "\n",
         0,
         "x\n" + std::string(75, 'a') + "=\naaaaa\n",
         ""},
        {"QPLineOf76", {"qp"}, std::string(76, 'a') + "\n", 0, std::string(76, 'a') + "\n", ""},
        {"QPLoneDot", {"qp"}, "a\n.\n", 0, "a\n=2E\n", ""},
        {"QKeepsTheLastLineBreak", {"q"}, "a b\n", 0, "a_b\n", ""},
        {"QLineBreakInsideIsData", {"q"}, "a\nb\r\n", 0, "a=0Ab\r\n", ""},
        // -c: a quantum that the end cuts short is reported, and only what
        // was skipped is counted.
        {"Base64CutShortWithC",
         {"base64", "-d", "-c"},
         "XXX",
         1,
         "]u",
         "wrenfold-mime: -: byte 0: the input ends inside a quantum: decoded as far as it goes\n"},
        {"Base64CleanWithC", {"base64", "-d", "-c"}, "Zm9v", 0, "foo", ""},
        {"Base64FaultLinesCapped",
         {"base64", "-d", "-c"},
         "Zm9v" + std::string(12, '*'),
         1,
         "foo",
         [] {
             std::string err;
             for (int i = 4; i < 14; ++i) {
                 err += "wrenfold-mime: -: byte " + std::to_string(i) + ": byte 0x2A is not a base64 character\n";
             }
             return err +
                    "wrenfold-mime: -: 2 more faults not shown (--all-errors shows every one)\n"
                    "wrenfold-mime: skipped 12 characters\n";
         }()},
        {"Base64AllErrors",
         {"base64", "-d", "-c", "--all-errors"},
         "Zm9v" + std::string(11, '*'),
         1,
         "foo",
         [] {
             std::string err;
             for (int i = 4; i < 15; ++i) {
                 err += "wrenfold-mime: -: byte " + std::to_string(i) + ": byte 0x2A is not a base64 character\n";
             }
             return err + "wrenfold-mime: skipped 11 characters\n";
         }()},
    };
    testing_support::TempDir dir;
    for (const ToolCase& c : kCases) testing_support::ExpectToolCase("wrenfold-mime", c, dir.Path());
}

// header -d: standard input is header lines, each field on a line of its
// own; a decoded value stays on its line, UTF-8. header: the field's name
// before the words, the label readers know.
TEST(MimeTool, HeaderLinesAndFields) {
    const ToolCase kCases[] = {
        {"HeaderDecodeLines", {"header", "-d"}, "x\ny", 0, "x\ny\n", ""},
        {"HeaderDecodeFields",
         {"header", "-d"},
         "Subject: =?utf-8?q?caf=C3=A9?=\r\n =?utf-8?q?_cr=C3=A8me?=\r\nTo: b\r\n",
         0,
         "Subject: caf\xC3\xA9 cr\xC3\xA8me\nTo: b\n",
         ""},
        {"HeaderDecodeControls",
         {"header", "-d", "-c"},
         "S: =?utf-8?Q?a=0D=0Ab=00?=\n",
         1,
         "S: a\\x0D\\x0Ab\\x00\n",
         "wrenfold-mime: -: byte 0: control character U+000D written as \\x0D\n"
         "wrenfold-mime: -: byte 0: control character U+000A written as \\x0A\n"
         "wrenfold-mime: -: byte 0: control character U+0000 written as \\x00\n"
         "wrenfold-mime: went on after 3 faults\n"},
        {"HeaderDecodeBadEscape",
         {"header", "-d"},
         "=?iso-8859-1?Q?andr=e9=zz?=",
         1,
         "andr\xC3\xA9=zz\n",
         "wrenfold-mime: -: byte 22: \"=\" is not followed by two hexadecimal digits\n"},
        {"HeaderDecodeRawUtf8", {"header", "-d"}, "From: Andr\xC3\xA9\n", 0, "From: Andr\xC3\xA9\n", ""},
        {"HeaderDecodeRawLatin1",
         {"header", "-d", "--fallback", "iso-8859-1"},
         "From: Andr\xE9\n",
         1,
         "From: Andr\xC3\xA9\n",
         "wrenfold-mime: -: byte 10: bytes that are not UTF-8: read as iso-8859-1 from here on\n"},
        {"HeaderDecodeUnknown8bit", {"header", "-d"}, "=?unknown-8bit?q?a=C3=A9?=", 0, "a\xC3\xA9\n", ""},
        {"HeaderField", {"header", "--field", "Subject"}, "caf\xC3\xA9\n", 0, "Subject: =?utf-8?B?Y2Fmw6k=?=\n", ""},
        {"HeaderFieldAscii",
         {"header", "--field", "Subject"},
         "plain ascii only\n",
         0,
         "Subject: plain ascii only\n",
         ""},
        {"HeaderLinesEachATextOfTheirOwn", {"header"}, "a\nb\xC3\xA9\n", 0, "a\n=?utf-8?B?YsOp?=\n", ""},
        {"HeaderCanonicalLabel", {"header", "--charset", "cp-1250"}, "\xC5\xBE\n", 0, "=?windows-1250?Q?=9E?=\n", ""},
        {"HeaderTextAfterTwoDashes", {"header", "--", "-x"}, "", 0, "-x\n", ""},
        {"HeaderBadField",
         {"header", "--field", "a:b"},
         "",
         2,
         "",
         "wrenfold-mime: --field: a:b is no field name (see wrenfold-mime -h)\n"},
        {"UnknownFallback", {"parts", "--fallback", "x-nope"}, "", 2, "", "wrenfold-mime: unknown charset 'x-nope'\n"},
        {"PartNeedsANumber", {"part"}, "", 2, "", "wrenfold-mime: part: needs a part NUMBER (see wrenfold-mime -h)\n"},
        {"PartBadNumber",
         {"part", "1..2"},
         "",
         2,
         "",
         "wrenfold-mime: 1..2: no part number (1, 2.3, TEXT, 2.TEXT) (see wrenfold-mime -h)\n"},
    };
    testing_support::TempDir dir;
    for (const ToolCase& c : kCases) testing_support::ExpectToolCase("wrenfold-mime", c, dir.Path());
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
