// wrenfold-asn1 end to end: what it lists, what it reports and its exit
// status, natively and as the .exe under Wine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asn1_test_support.h"
#include "test_support.h"
#include "tool_case.h"
#include "tool_run.h"

namespace wrenfold {
namespace {

using testing_support::FromHex;
using testing_support::Hex;

using testing_support::ToolCase;

// Line ends are LF alone, on Windows too.
void ExpectCases(const std::vector<ToolCase>& cases) {
    testing_support::TempDir dir;
    for (const ToolCase& c : cases) testing_support::ExpectToolCase("wrenfold-asn1", c, dir.Path());
}

// A SEQUENCE of an OID, a string with a quote, an INTEGER, a BIT STRING, a
// NULL and a context-specific element.
const std::string kMixed = FromHex("30 16 06 03 55 04 03 13 03 'a' 27 'b' 02 01 05 03 02 07 80 05 00 80 01 01");

TEST(Asn1Tool, Listings) {
    ExpectCases({
        {"Text",
         {},
         kMixed,
         0,
         "    0:d=0  hl=2 l=  22 cons: SEQUENCE\n"
         "    2:d=1  hl=2 l=   3 prim:  OBJECT IDENTIFIER commonName (2.5.4.3)\n"
         "    7:d=1  hl=2 l=   3 prim:  PrintableString 'a'b'\n"
         "   12:d=1  hl=2 l=   1 prim:  INTEGER 5\n"
         "   15:d=1  hl=2 l=   2 prim:  BIT STRING 80 (7 unused bits)\n"
         "   19:d=1  hl=2 l=   0 prim:  NULL\n"
         "   21:d=1  hl=2 l=   1 prim:  [0] 01\n",
         ""},
        {"Json",
         {"--json", "-"},
         kMixed,
         0,
         "{\"offset\":0,\"depth\":0,\"header_length\":2,\"length\":22,\"class\":\"universal\",\"tag\":16,"
         "\"constructed\":true}\n"
         "{\"offset\":2,\"depth\":1,\"header_length\":2,\"length\":3,\"class\":\"universal\",\"tag\":6,"
         "\"constructed\":false,\"oid\":\"2.5.4.3\",\"name\":\"commonName\"}\n"
         "{\"offset\":7,\"depth\":1,\"header_length\":2,\"length\":3,\"class\":\"universal\",\"tag\":19,"
         "\"constructed\":false,\"value\":\"a'b\"}\n"
         "{\"offset\":12,\"depth\":1,\"header_length\":2,\"length\":1,\"class\":\"universal\",\"tag\":2,"
         "\"constructed\":false,\"value\":\"5\"}\n"
         "{\"offset\":15,\"depth\":1,\"header_length\":2,\"length\":2,\"class\":\"universal\",\"tag\":3,"
         "\"constructed\":false,\"value\":\"80\",\"unused_bits\":7}\n"
         "{\"offset\":19,\"depth\":1,\"header_length\":2,\"length\":0,\"class\":\"universal\",\"tag\":5,"
         "\"constructed\":false}\n"
         "{\"offset\":21,\"depth\":1,\"header_length\":2,\"length\":1,\"class\":\"context\",\"tag\":0,"
         "\"constructed\":false,\"value\":\"01\"}\n",
         ""},
        // BER: an indefinite length and its end-of-contents; DER in an
        // OCTET STRING; control bytes of a string escaped.
        {"BerAndNesting",
         {},
         FromHex("30 80 04 05 30 03 02 01 05 0C 03 'a' 1B 'b' 00 00"),
         0,
         "    0:d=0  hl=2 l= inf cons: SEQUENCE\n"
         "    2:d=1  hl=2 l=   5 prim:  OCTET STRING, encapsulates\n"
         "    4:d=2  hl=2 l=   3 cons:   SEQUENCE\n"
         "    6:d=3  hl=2 l=   1 prim:    INTEGER 5\n"
         "    9:d=1  hl=2 l=   3 prim:  UTF8String 'a\\x1Bb'\n"
         "   14:d=1  hl=2 l=   0 prim:  end-of-contents\n",
         ""},
        {"BerAndNestingJson",
         {"--json"},
         FromHex("30 80 04 05 30 03 02 01 05 0C 03 'a' 1B '\"' 00 00"),
         0,
         "{\"offset\":0,\"depth\":0,\"header_length\":2,\"length\":null,\"class\":\"universal\",\"tag\":16,"
         "\"constructed\":true}\n"
         "{\"offset\":2,\"depth\":1,\"header_length\":2,\"length\":5,\"class\":\"universal\",\"tag\":4,"
         "\"constructed\":false,\"encapsulated\":true}\n"
         "{\"offset\":4,\"depth\":2,\"header_length\":2,\"length\":3,\"class\":\"universal\",\"tag\":16,"
         "\"constructed\":true}\n"
         "{\"offset\":6,\"depth\":3,\"header_length\":2,\"length\":1,\"class\":\"universal\",\"tag\":2,"
         "\"constructed\":false,\"value\":\"5\"}\n"
         "{\"offset\":9,\"depth\":1,\"header_length\":2,\"length\":3,\"class\":\"universal\",\"tag\":12,"
         "\"constructed\":false,\"value\":\"a\\u001b\\\"\"}\n"
         "{\"offset\":14,\"depth\":1,\"header_length\":2,\"length\":0,\"class\":\"universal\",\"tag\":0,"
         "\"constructed\":false}\n",
         ""},
        {"Version", {"--version"}, "", 0, "wrenfold-asn1 0.1.0\n", ""},
    });
}

// PEM: text around blocks passed over, each block read in turn with
// offsets from its own start.
TEST(Asn1Tool, Pem) {
    const std::string twoBlocks =
        "Bag Attributes: x\n-----BEGIN THING-----\nMAMC\r\nAQU=\r\n-----END THING-----\n"
        "between\n-----BEGIN OTHER-----\nBQA=\n-----END OTHER-----\n";
    ExpectCases({
        {"TwoBlocks",
         {"--pem"},
         twoBlocks,
         0,
         "-----BEGIN THING-----\n"
         "    0:d=0  hl=2 l=   3 cons: SEQUENCE\n"
         "    2:d=1  hl=2 l=   1 prim:  INTEGER 5\n"
         "-----BEGIN OTHER-----\n"
         "    0:d=0  hl=2 l=   0 prim: NULL\n",
         ""},
        {"TwoBlocksJson",
         {"--json", "--pem"},
         twoBlocks,
         0,
         "{\"block\":1,\"offset\":0,\"depth\":0,\"header_length\":2,\"length\":3,\"class\":\"universal\",\"tag\":16,"
         "\"constructed\":true}\n"
         "{\"block\":1,\"offset\":2,\"depth\":1,\"header_length\":2,\"length\":1,\"class\":\"universal\",\"tag\":2,"
         "\"constructed\":false,\"value\":\"5\"}\n"
         "{\"block\":2,\"offset\":0,\"depth\":0,\"header_length\":2,\"length\":0,\"class\":\"universal\",\"tag\":5,"
         "\"constructed\":false}\n",
         ""},
        {"KnownByItsBeginLine",
         {},
         "\n  -----BEGIN X-----\nBQA=\n-----END X-----\n",
         0,
         "-----BEGIN X-----\n    0:d=0  hl=2 l=   0 prim: NULL\n",
         ""},
        {"NotBase64",
         {},
         "-----BEGIN X-----\nMAMC*AQU=\n-----END X-----\n-----BEGIN Y-----\nBQA=\n-----END Y-----\n",
         1,
         "-----BEGIN X-----\n    0:d=0  hl=2 l=   3 cons: SEQUENCE\n-----BEGIN Y-----\n    0:d=0  hl=2 l=   0 prim: "
         "NULL\n",
         "wrenfold-asn1: -: byte 22: byte 0x2A is not a base64 character\n"},
        {"NoEndLine",
         {},
         "-----BEGIN X-----\nMAMCAQU=\n",
         1,
         "-----BEGIN X-----\n    0:d=0  hl=2 l=   3 cons: SEQUENCE\n    2:d=1  hl=2 l=   1 prim:  INTEGER 5\n",
         "wrenfold-asn1: -: byte 0: the input ends inside the PEM block that begins here, before its END line\n"},
        {"DerFaultInBlock",
         {},
         "-----BEGIN X-----\nMAUCAQU=\n-----END X-----\n",
         1,
         "-----BEGIN X-----\n    0:d=0  hl=2 l=   5 cons: SEQUENCE\n    2:d=1  hl=2 l=   1 prim:  INTEGER 5\n",
         "wrenfold-asn1: -: block 1: byte 0: the input ends 2 bytes before the end of the element\n"},
        // Found by fuzz-asn1: the fault of a block's last quantum, which
        // comes with its END line, was told in the next block, and took it.
        {"LoneCharacterBeforeEnd",
         {},
         "-----BEGIN X-----\nAgEFB\n-----END X-----\n-----BEGIN Y-----\nBQA=\n-----END Y-----\n",
         1,
         "-----BEGIN X-----\n    0:d=0  hl=2 l=   1 prim: INTEGER 5\n-----BEGIN Y-----\n    0:d=0  hl=2 l=   0 prim: "
         "NULL\n",
         "wrenfold-asn1: -: byte 22: a lone base64 character at the end\n"},
        {"NoBlock", {"--pem"}, FromHex("05 00"), 1, "", "wrenfold-asn1: -: no PEM block (a -----BEGIN line) in it\n"},
    });
}

TEST(Asn1Tool, FaultsAndUsage) {
    ExpectCases({
        {"Truncated",
         {},
         FromHex("30 05 02 01"),
         1,
         "    0:d=0  hl=2 l=   5 cons: SEQUENCE\n",
         "wrenfold-asn1: -: byte 2: the input ends 1 byte before the end of the element\n"},
        {"ValueFaultGoesOn",
         {},
         FromHex("13 01 '@' 05 00"),
         1,
         "    0:d=0  hl=2 l=   1 prim: PrintableString '@'\n    3:d=0  hl=2 l=   0 prim: NULL\n",
         "wrenfold-asn1: -: byte 2: PrintableString does not allow byte 0x40 ('@')\n"},
        {"Length2Pow64",
         {"--der"},
         FromHex("04 89 01 00 00 00 00 00 00 00 00 00"),
         1,
         "",
         "wrenfold-asn1: -: byte 0: a length in more than 8 bytes, past 64 bits\n"},
        {"PemAndDer",
         {"--pem", "--der"},
         "",
         2,
         "",
         "wrenfold-asn1: --pem and --der: one or the other (see wrenfold-asn1 -h)\n"},
        {"UnknownOption",
         {"--frob\x1B"},
         "",
         2,
         "",
         "wrenfold-asn1: --frob\\x1B: unknown option (see wrenfold-asn1 -h)\n"},
        {"HelpWithMore",
         {"-h", "x"},
         "",
         2,
         "",
         "wrenfold-asn1: -h: takes no other arguments (see wrenfold-asn1 -h)\n"},
    });
}

// Each FILE in turn, with offsets from its start; one that cannot be
// opened is reported and the others are still read.
TEST(Asn1Tool, FilesInTurn) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir.Join("a.der"), FromHex("02 01 05"));
    testing_support::WriteFile(dir.Join("b.der"), FromHex("05 00"));
    const testing_support::ToolResult result =
        testing_support::RunTool("wrenfold-asn1", {"a.der", "missing.der", "b.der"}, "", dir.Path());
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(
        result.Out,
        "==> a.der <==\n    0:d=0  hl=2 l=   1 prim: INTEGER 5\n==> b.der <==\n    0:d=0  hl=2 l=   0 prim: NULL\n");
    EXPECT_EQ(result.Err, "wrenfold-asn1: missing.der: cannot open: No such file or directory\n");
    const testing_support::ToolResult json =
        testing_support::RunTool("wrenfold-asn1", {"--json", "a.der", "b.der"}, "", dir.Path());
    EXPECT_EQ(json.Status, 0);
    EXPECT_EQ(json.Out,
              "{\"file\":\"a.der\",\"offset\":0,\"depth\":0,\"header_length\":2,\"length\":1,\"class\":\"universal\","
              "\"tag\":2,\"constructed\":false,\"value\":\"5\"}\n"
              "{\"file\":\"b.der\",\"offset\":0,\"depth\":0,\"header_length\":2,\"length\":0,\"class\":\"universal\","
              "\"tag\":5,\"constructed\":false}\n");
}

// A value past 64 KiB is shown cut; the input's size makes no difference
// to what the tool holds.
TEST(Asn1Tool, LongValueCut) {
    const std::string input = FromHex("04 83 01 11 70") + std::string(70000, 'A');
    const testing_support::TempDir dir;
    const testing_support::ToolResult result = testing_support::RunTool("wrenfold-asn1", {}, input, dir.Path());
    EXPECT_EQ(result.Status, 0);
    const std::string start = "    0:d=0  hl=5 l=70000 prim: OCTET STRING 4141";
    EXPECT_EQ(result.Out.substr(0, start.size()), start);
    const std::string end = "41 ... (4464 more bytes)\n";
    ASSERT_GT(result.Out.size(), end.size());
    EXPECT_EQ(result.Out.substr(result.Out.size() - end.size()), end);
    EXPECT_EQ(result.Out.size(), start.size() - 4 + 65536 * 2 + end.size() - 2);
}

}  // namespace
}  // namespace wrenfold
