// The web's multi-byte encodings and UTF-32 against peers that follow the
// WHATWG Encoding Standard, one peer process per codec over a file of all
// its cases: every byte and every pair of bytes (for ISO-2022-JP in each of
// its states, and every escape sequence; for gb18030 the four-byte codes
// at the ends of its ranges and a grid over them) read in replacement
// mode must be what we read with U+FFFD for each refusal, and the strict
// reading must fail exactly where ours refuses; every BMP code point and
// the supplementary ones that matter must be written as the peer writes
// them, or refused where it has no bytes.
//
// Node's TextDecoder (its ICU) follows the Standard for gb18030 (and so
// GBK, whose decoder is gb18030's), but not for ISO-2022-JP (it takes bytes
// that the Standard reads again after a broken escape sequence, and reads
// CR and LF in the katakana state), Shift_JIS, EUC-JP, Big5 and EUC-KR
// (ICU's own tables: 0x1A, 0x1C and 0x7F swapped in Shift_JIS, 0x80 to
// 0x9F as C1 controls, user-defined areas as Private
// Use), and node has no encoders: for those, and for all of ISO-2022-JP,
// the TextDecoder and TextEncoder
// of the npm package @kayahr/text-encoding (2.2.0, which scripts/setup puts
// under build/peers) are the peer. That package reads a byte that cannot
// follow a lead in EUC-JP again where the Standard takes it with the lead,
// and does not read again a byte that a broken escape sequence at the end
// of ISO-2022-JP gives back, so those two are compared with the refusals
// left out, as wrenfold-conv -c
// writes it. UTF-32 is held to Python, glibc iconv and ICU on every scalar
// value.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <iconv.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "charset/names.h"
#include "charset/standard.h"
#include "charset/standard/chinese.h"
#include "charset_test_support.h"
#include "test_support.h"
#include "whatwg_test_support.h"

namespace wrenfold {
namespace {

using testing_support::Hex;
using testing_support::TWhatwgCodec;
using testing_support::WhatwgCodec;

std::string NodeScript() { return testing_support::FixturesDir() + "/../native/whatwg_node_decode.js"; }

std::string KayahrModule() {
    return std::string(WRENFOLD_PEERS_DIR) + "/node_modules/@kayahr/text-encoding/lib/main/index.js";
}

bool HaveNode() { return std::system("node --version >/dev/null 2>&1") == 0; }

bool HaveKayahr() { return testing_support::ReadFile(KayahrModule()).size() > 0; }

struct PeerReading {
    bool Refused = false;
    std::u16string Units;
};

std::string Le16(std::size_t n) { return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)}; }

// Runs the script in `mode` over the cases; empty where node failed.
std::string RunNode(const std::string& mode, const std::string& label, const std::string& cases,
                    const std::string& module) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir.Join("cases"), cases);
    const std::string command = "node '" + NodeScript() + "' " + mode + " '" + label + "' '" + dir.Join("cases") +
                                "' '" + dir.Join("out") + "'" + (module.empty() ? "" : " '" + module + "'");
    if (std::system(command.c_str()) != 0) return "";
    return testing_support::ReadFile(dir.Join("out"));
}

std::vector<PeerReading> PeerDecode(const std::string& label, const std::vector<std::string>& cases,
                                    const std::string& module) {
    std::string file;
    for (const std::string& c : cases) file += Le16(c.size()) + c;
    const std::string out = RunNode("decode", label, file, module);
    std::vector<PeerReading> readings;
    for (std::size_t at = 0; at + 5 <= out.size() && readings.size() < cases.size();) {
        PeerReading r;
        r.Refused = out[at] != 0;
        std::size_t count = 0;
        for (int i = 0; i < 4; ++i)
            count |= static_cast<std::size_t>(static_cast<std::uint8_t>(out[at + 1 + i])) << (8 * i);
        at += 5;
        for (std::size_t i = 0; i < count; ++i, at += 2) {
            r.Units.push_back(static_cast<char16_t>(static_cast<std::uint8_t>(out[at]) |
                                                    static_cast<std::uint8_t>(out[at + 1]) << 8));
        }
        readings.push_back(r);
    }
    return readings;
}

std::vector<std::string> SinglesAndPairs() {
    std::vector<std::string> cases;
    for (int a = 0; a < 256; ++a) cases.emplace_back(1, static_cast<char>(a));
    for (int a = 0x80; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) cases.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
    return cases;
}

// Every pair after each escape, and every escape sequence alone and after
// one.
std::vector<std::string> Iso2022JpCases() {
    std::vector<std::string> cases;
    for (const char* prefix : {"", "\x1B(J", "\x1B(I", "\x1B$B", "\x1B$@"}) {
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                cases.push_back(prefix + std::string{static_cast<char>(a), static_cast<char>(b)});
            }
        }
    }
    for (const char* prefix : {"", "\x1B$B"}) {
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b)
                cases.push_back(prefix + std::string{'\x1B', static_cast<char>(a), static_cast<char>(b)});
        }
    }
    return cases;
}

std::string FourBytesOf(std::uint32_t pointer) {
    return {static_cast<char>(pointer / 12600 + 0x81), static_cast<char>(pointer / 1260 % 10 + 0x30),
            static_cast<char>(pointer / 10 % 126 + 0x81), static_cast<char>(pointer % 10 + 0x30)};
}

// The pairs, and four-byte codes: a grid over every first byte, both sides
// of every range's start and of the holes, and broken third and fourth bytes.
std::vector<std::string> Gb18030Cases() {
    std::vector<std::string> cases = SinglesAndPairs();
    for (int a = 0x81; a <= 0xFF; ++a) {
        for (int b : {0x30, 0x35, 0x39}) {
            for (int c : {0x81, 0x8A, 0xFE, 0xFF, 0x41, 0x30}) {
                for (int d = 0x2F; d <= 0x3A; ++d) {
                    cases.push_back(
                        {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)});
                }
            }
        }
    }
    std::vector<std::uint32_t> pointers = {7456, 7457, 7458, 39419, 39420, 188999, 189000, 1237575, 1237576};
    for (std::uint32_t p = 0; p < 39420; p += 97) pointers.push_back(p);
    for (const std::uint32_t p : pointers) cases.push_back(FourBytesOf(p));
    for (std::uint32_t p = 0; p < 40000; ++p) {
        if (standard::Gb18030RangesPointer(standard::Gb18030RangesCodePoint(p)) != p) continue;
        if (p > 0 && standard::Gb18030RangesCodePoint(p - 1) + 1 != standard::Gb18030RangesCodePoint(p)) {
            cases.push_back(FourBytesOf(p - 1));
            cases.push_back(FourBytesOf(p));
        }
    }
    return cases;
}

// Compares each case's reading; without `exact`, with the U+FFFD of both
// left out. At most a few differences are shown.
void ExpectReadingsAsPeer(const TWhatwgCodec& codec, const std::vector<std::string>& cases,
                          const std::vector<PeerReading>& peer, bool exact) {
    ASSERT_EQ(peer.size(), cases.size()) << codec.Name << ": the peer gave no reading for every case";
    std::size_t shown = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const testing_support::TWhatwgReading ours = testing_support::ReadWhatwg(codec, cases[i]);
        std::u16string mine = ours.Units;
        std::u16string theirs = peer[i].Units;
        if (!exact) {
            std::erase(mine, u'\uFFFD');
            std::erase(theirs, u'\uFFFD');
        }
        const bool same = mine == theirs && (ours.Refusals > 0) == peer[i].Refused;
        if (!same && shown++ < 8) {
            ADD_FAILURE() << codec.Name << " " << Hex(cases[i]) << ": ours " << testing_support::HexUnits(ours.Units)
                          << " (" << ours.Refusals << " refused), peer " << testing_support::HexUnits(peer[i].Units)
                          << (peer[i].Refused ? " (strict fails)" : "");
        }
    }
    EXPECT_EQ(shown, 0u) << codec.Name << ": cases read otherwise than the peer, of " << cases.size();
}

struct NodeCase {
    const char* Codec;
    const char* Label;
};

void PrintTo(const NodeCase& c, std::ostream* os) { *os << c.Codec; }

class WhatwgVsNode : public ::testing::TestWithParam<NodeCase> {};

TEST_P(WhatwgVsNode, ReadsEveryByteAndPairAsNode) {
    if (!HaveNode()) GTEST_SKIP() << "node is not installed: its TextDecoder is the peer here";
    const NodeCase& c = GetParam();
    const std::string codec = c.Codec;
    const std::vector<std::string> cases = Gb18030Cases();
    ExpectReadingsAsPeer(WhatwgCodec(codec), cases, PeerDecode(c.Label, cases, ""), true);
}

INSTANTIATE_TEST_SUITE_P(Peers, WhatwgVsNode,
                         ::testing::Values(NodeCase{"gb18030", "gb18030"}, NodeCase{"gbk", "gb18030"}),
                         [](const auto& info) { return testing_support::CaseName(info.index, info.param.Codec); });

class WhatwgVsKayahr : public ::testing::TestWithParam<const char*> {};

TEST_P(WhatwgVsKayahr, ReadsEveryByteAndPairAsThePackage) {
    if (!HaveNode() || !HaveKayahr())
        GTEST_SKIP() << "node or " << KayahrModule() << " is missing (scripts/setup installs it)";
    const std::string codec = GetParam();
    if (codec == "gb18030" || codec == "gbk") GTEST_SKIP() << codec << " is held to node";
    const std::vector<std::string> cases = codec == "iso-2022-jp" ? Iso2022JpCases() : SinglesAndPairs();
    ExpectReadingsAsPeer(WhatwgCodec(codec), cases, PeerDecode(codec, cases, KayahrModule()),
                         codec != "euc-jp" && codec != "iso-2022-jp");
}

// Every BMP code point but the surrogates, all of plane 2 (Big5's) and a
// grid over the rest.
std::vector<char32_t> CodePointsToWrite() {
    std::vector<char32_t> points;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (standard::IsSurrogate(cp)) continue;
        if (cp < 0x10000 || (cp >> 16) == 2 || cp % 251 == 0 || cp == 0x10FFFF) points.push_back(cp);
    }
    return points;
}

TEST_P(WhatwgVsKayahr, WritesEveryCodePointAsThePackage) {
    if (!HaveNode() || !HaveKayahr())
        GTEST_SKIP() << "node or " << KayahrModule() << " is missing (scripts/setup installs it)";
    const TWhatwgCodec& codec = WhatwgCodec(GetParam());
    const std::vector<char32_t> points = CodePointsToWrite();
    std::string file;
    for (const char32_t cp : points) {
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>(cp >> (8 * i)));
    }
    const std::string out = RunNode("encode", codec.Name, file, KayahrModule());
    ASSERT_FALSE(out.empty()) << "the package did not run";
    std::size_t at = 0;
    std::size_t shown = 0;
    for (const char32_t cp : points) {
        ASSERT_LE(at + 2, out.size());
        const std::size_t length = static_cast<std::uint8_t>(out[at]) | static_cast<std::uint8_t>(out[at + 1]) << 8;
        at += 2;
        const std::string theirs = length == 0xFFFF ? "-" : Hex(out.substr(at, length));
        if (length != 0xFFFF) at += length;
        std::size_t refused = 0;
        const std::string written = testing_support::WriteWhatwg(codec, testing_support::UnitsOf(cp), &refused);
        const std::string ours = refused != 0 ? "-" : Hex(written);
        if (ours != theirs && shown++ < 8) {
            ADD_FAILURE() << codec.Name << " U+" << std::hex << static_cast<unsigned>(cp) << ": ours " << ours
                          << ", the package's " << theirs;
        }
    }
    EXPECT_EQ(shown, 0u) << codec.Name << ": code points written otherwise, of " << points.size();
}

INSTANTIATE_TEST_SUITE_P(Peers, WhatwgVsKayahr,
                         ::testing::Values("shift_jis", "euc-jp", "iso-2022-jp", "gbk", "gb18030", "big5", "euc-kr"),
                         [](const auto& info) { return testing_support::CaseName(info.index, info.param); });

// --- UTF-32 ------------------------------------------------------------------------

std::u16string EveryScalarValue() {
    std::u16string text;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (!standard::IsSurrogate(cp)) text += testing_support::UnitsOf(cp);
    }
    return text;
}

std::optional<std::string> Iconv(const char* to, const char* from, const std::string& in) {
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(in.size() * 2 + 16, '\0');
    char* inAt = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outAt = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &inAt, &inLeft, &outAt, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

std::string IcuFromUtf16(const char* name, const std::u16string& units) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(name, &status);
    std::string out(units.size() * 4 + 16, '\0');
    const std::int32_t n =
        ucnv_fromUChars(cnv, out.data(), static_cast<std::int32_t>(out.size()),
                        reinterpret_cast<const UChar*>(units.data()), static_cast<std::int32_t>(units.size()), &status);
    ucnv_close(cnv);
    EXPECT_TRUE(U_SUCCESS(status)) << name << ": " << u_errorName(status);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string Utf16LeBytes(const std::u16string& units) {
    std::string bytes;
    for (const char16_t u : units) bytes += Le16(u);
    return bytes;
}

// Our bytes are iconv's and ICU's for each form (iconv's UTF-32 writes the
// same mark and order as ours), and each form reads back to the text.
TEST(WhatwgUtf32, WritesAndReadsEveryScalarValueAsIconvAndIcu) {
    const std::u16string text = EveryScalarValue();
    const std::string units = Utf16LeBytes(text);
    for (const char* form : {"utf-32", "utf-32le", "utf-32be"}) {
        const TWhatwgCodec& codec = WhatwgCodec(form);
        const std::string ours = testing_support::WriteWhatwg(codec, text);
        const std::string upper = form == std::string("utf-32")     ? "UTF-32"
                                  : form == std::string("utf-32le") ? "UTF-32LE"
                                                                    : "UTF-32BE";
        EXPECT_TRUE(Iconv(upper.c_str(), "UTF-16LE", units) == ours) << form << ": iconv writes otherwise";
        EXPECT_TRUE(IcuFromUtf16(upper.c_str(), text) == ours) << form << ": ICU writes otherwise";
        const testing_support::TWhatwgReading back = testing_support::ReadWhatwg(codec, ours);
        EXPECT_EQ(back.Refusals, 0u) << form;
        EXPECT_TRUE(back.Units == text) << form << ": does not read back";
    }
}

// Python writes the same bytes; without a mark it reads little-endian, ICU
// big-endian, as ours does.
TEST(WhatwgUtf32, AgreesWithPythonAndReadsUnmarkedAsIcu) {
    testing_support::TempDir dir;
    const std::string text = "A\xC3\xA9\xE4\xBA\x9C\xF0\x9F\x98\x8A";
    testing_support::WriteFile(dir.Join("in"), text);
    const std::string command =
        "python3 -c 'import sys; d=open(sys.argv[1],\"rb\").read().decode(\"utf-8\"); "
        "sys.stdout.buffer.write(d.encode(\"utf-32\") + d.encode(\"utf-32-be\"))' '" +
        dir.Join("in") + "' > '" + dir.Join("out") + "'";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "python3 is not installed";
    const std::string python = testing_support::ReadFile(dir.Join("out"));
    const std::u16string units = u"A\u00E9\u4E9C\U0001F60A";
    const std::string marked = testing_support::WriteWhatwg(WhatwgCodec("utf-32"), units);
    EXPECT_EQ(Hex(python), Hex(marked + testing_support::WriteWhatwg(WhatwgCodec("utf-32be"), units)));
    const std::string unmarked = python.substr(marked.size());
    EXPECT_TRUE(testing_support::ReadWhatwg(WhatwgCodec("utf-32"), unmarked).Units == units);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open("UTF-32", &status);
    std::u16string icu(16, u'\0');
    icu.resize(static_cast<std::size_t>(ucnv_toUChars(cnv, reinterpret_cast<UChar*>(icu.data()), 16, unmarked.data(),
                                                      static_cast<std::int32_t>(unmarked.size()), &status)));
    ucnv_close(cnv);
    EXPECT_TRUE(icu == units) << "ICU reads unmarked UTF-32 otherwise";
}

}  // namespace
}  // namespace wrenfold

namespace wrenfold {
namespace {

// scripts/data/whatwg-labels.tsv names for each label the encoding that
// node's TextDecoder takes it for (node lacks two encodings, replacement
// and x-user-defined, and says so naming them), and glibc knows each name
// of its third column.
TEST(WhatwgLabels, AreTheEncodingsNodeTakesThemFor) {
    if (!HaveNode()) GTEST_SKIP() << "node is not installed: its TextDecoder knows the labels";
    const std::string tsv = testing_support::FixturesDir() + "/../../scripts/data/whatwg-labels.tsv";
    const std::string program =
        "const rows = require('fs').readFileSync(process.argv[2], 'utf8').split('\\n')"
        ".filter(l => l && !l.startsWith('#')).slice(1).map(l => l.split('\\t'));"
        "let bad = 0; for (const [label, name] of rows) { let got;"
        " try { got = new TextDecoder(label).encoding; }"
        " catch (e) { got = e.message.includes('\"' + name + '\"') ? name : 'unknown'; }"
        " if (got !== name) { bad++; console.log(label + ': ' + got); } }"
        "console.log(rows.length + ' labels, ' + bad + ' otherwise');";
    testing_support::TempDir dir;
    testing_support::WriteFile(dir.Join("check.js"), program);
    const std::string command = "node '" + dir.Join("check.js") + "' '" + tsv + "' > '" + dir.Join("out") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(testing_support::ReadFile(dir.Join("out")), "228 labels, 0 otherwise\n");
    for (const char* glibc : {"IBM866", "ISO-8859-2", "ISO-8859-16", "KOI8-R", "CP1256", "UTF-16BE", "UTF-16LE"}) {
        const iconv_t cd = iconv_open("UTF-8", glibc);
        EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << glibc;
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
}

// Every label of the tsv names, in the web meaning, the row of its
// encoding, and each row lists exactly its encoding's labels; the labels of
// "replacement", which the catalog leaves out, name no charset.
TEST(WhatwgLabels, ResolveToTheRowsOfTheirEncodings) {
    const std::string tsv =
        testing_support::ReadFile(testing_support::FixturesDir() + "/../../scripts/data/whatwg-labels.tsv");
    ASSERT_FALSE(tsv.empty());
    std::map<std::string, std::set<std::string>> labelsOf;
    std::istringstream lines(tsv);
    std::string line;
    std::getline(lines, line);
    while (line.starts_with("#")) std::getline(lines, line);  // through the column names
    std::size_t count = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string label, encoding;
        std::getline(fields, label, '\t');
        std::getline(fields, encoding, '\t');
        ++count;
        // The registry's windows-1250 keeps its meaning; the Standard's is
        // keyed by one of its labels.
        const std::string key = encoding == "windows-1250" ? "x-cp1250" : encoding;
        const std::optional<std::string> got = ResolveCharsetName(label, TCharsetFamily::Standard, TNameMeaning::Web);
        if (encoding == "replacement") {
            EXPECT_EQ(got.value_or("(nothing)"), "(nothing)") << label;
            continue;
        }
        EXPECT_EQ(got.value_or("(nothing)"), key) << label;
        labelsOf[key].insert(label);
    }
    EXPECT_EQ(count, 228u);
    for (const auto& [key, labels] : labelsOf) {
        const std::vector<std::string> listed = WebLabelsOf(key);
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), labels) << key;
        EXPECT_EQ(listed.size(), labels.size()) << key << ": a label listed twice";
    }
    std::size_t rowsWithLabels = 0;
    for (const std::string_view key : StandardCharsetKeys()) rowsWithLabels += WebLabelsOf(key).empty() ? 0 : 1;
    EXPECT_EQ(rowsWithLabels, labelsOf.size()) << "a row lists labels that the tsv gives no encoding";
}

}  // namespace
}  // namespace wrenfold
