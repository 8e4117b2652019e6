// The WHATWG labels of the standard family's list against node's
// TextDecoder, which implements the WHATWG Encoding Standard: every label of
// a row names, to node, one encoding; the name resolves to the row's key in
// the web meaning; and node reads as the row's reader reads: every byte of a
// single-byte charset (but where node's ICU departs from the Standard, listed
// below and checked against other peers in standard_tables_peers_test.cpp),
// and text with a supplementary character in the UTF forms. Skipped where
// node is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "charset/charsets.h"
#include "charset/names.h"
#include "charset/standard.h"
#include "charset_test_support.h"
#include "shell_output.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::Hex;

// Per label, one line: the label, node's name of its encoding ("-" for none),
// each byte's reading ("HHHH" or "-"), and the readings of the samples.
constexpr const char* kNodeProgram = R"js(
const samples = process.argv[1].split(",").map(h => Uint8Array.from(h.match(/../g) || [], x => parseInt(x, 16)));
const units = s => Array.from({length: s.length}, (_, i) => s.charCodeAt(i).toString(16).toUpperCase().padStart(4, "0")).join(".");
for (const label of process.argv.slice(2)) {
  let decoder;
  try { decoder = new TextDecoder(label, {fatal: true, ignoreBOM: true}); } catch (e) { console.log(label + " -"); continue; }
  const read = b => { try { return units(decoder.decode(b)) || "."; } catch (e) { return "-"; } };
  const bytes = [];
  for (let b = 0; b < 256; b++) bytes.push(read(Uint8Array.of(b)));
  console.log([label, decoder.encoding, ...bytes, ...samples.map(read)].join(" "));
}
)js";

// "A\u00E9\u20AC\U0001F60A" in each UTF form of the list.
const std::map<std::string, std::string> kSamples = {
    {"utf-8", "41C3A9E282ACF09F988A"},
    {"utf-16le", "4100E900AC203DD80ADE"},
    {"utf-16be", "004100E920ACD83DDE0A"},
};

// What the row's reader makes of the bytes, as node prints it.
std::string OursReading(std::string_view key, const std::string& bytes) {
    std::unique_ptr<TCharReader> reader = NewStandardReader(key);
    reader->AttachStream(testing_support::NewStreamOf(bytes), true);
    std::string out;
    try {
        while (!reader->AtEnd()) {
            char cell[8];
            std::snprintf(cell, sizeof cell, "%04X", static_cast<unsigned>(reader->ReadChar()));
            out += (out.empty() ? "" : ".") + std::string(cell);
        }
    } catch (const EMalformed&) {
        return "-";
    }
    return out.empty() ? "." : out;
}

// Bytes that node reads otherwise than the Standard's index, by row.
struct NodeDeparture {
    std::string_view Key;
    std::vector<int> Bytes;
    const char* Why;
};

std::vector<int> ByteRange(int first, int last) {
    std::vector<int> bytes;
    for (int b = first; b <= last; ++b) bytes.push_back(b);
    return bytes;
}

const std::vector<NodeDeparture>& NodeDepartures() {
    static const std::vector<NodeDeparture> departures = {
        {"ibm866", {0x1A, 0x1C, 0x7F}, "ICU's IBM table swaps these three controls"},
        {"koi8-u", {0xAE, 0xBE}, "ICU's KOI8-U is RFC 2319's, with box drawings there"},
        {"windows-874", {0xDB, 0xDC, 0xDD, 0xDE, 0xFC, 0xFD, 0xFE, 0xFF}, "ICU reads these as Private Use"},
        // nodejs/node#60888: node 20.18.3 and later read windows-1252 as
        // Latin-1, and give nothing for 0xFF.
        {"windows-1252", ByteRange(0x80, 0xFF), "node reads it as Latin-1"},
        {"windows-1253", {0xAA}, "ICU reads U+00AA, which the Standard leaves out"},
        {"windows-1255", {0xCA}, "ICU's table lacks U+05BA"},
    };
    return departures;
}

bool NodeDepartsAt(std::string_view key, int byte) {
    for (const NodeDeparture& d : NodeDepartures()) {
        if (d.Key == key && std::find(d.Bytes.begin(), d.Bytes.end(), byte) != d.Bytes.end()) return true;
    }
    return false;
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

TEST(StandardWebLabels, NodeReadsEachLabelAsTheRowsCodec) {
    if (testing_support::ShellOutput("command -v node").empty())
        GTEST_SKIP() << "node is not installed: the labels are not checked against it";
    std::string command = "node -e '" + std::string(kNodeProgram) + "' ";
    std::vector<std::string> sampleOrder;
    for (const auto& [name, hex] : kSamples) {
        command += (sampleOrder.empty() ? "" : ",") + hex;
        sampleOrder.push_back(name);
    }
    std::map<std::string, const TCharsetRow*> rowOf;
    for (const TCharsetRow& row : StandardCharsets()) {
        for (const std::string_view label : row.WebLabels) {
            rowOf[std::string(label)] = &row;
            command += " " + std::string(label);
        }
    }
    ASSERT_FALSE(rowOf.empty());
    std::istringstream lines(testing_support::ShellOutput(command));
    std::map<const TCharsetRow*, std::set<std::string>> encodings;
    std::size_t seen = 0;
    for (std::string line; std::getline(lines, line); ++seen) {
        std::istringstream words(line);
        std::string label, encoding;
        words >> label >> encoding;
        const TCharsetRow* row = rowOf.at(label);
        SCOPED_TRACE("label " + label + " of " + std::string(row->Key));
        EXPECT_EQ(ResolveCharsetName(label, TCharsetFamily::Standard, TNameMeaning::Web).value_or("(nothing)"),
                  row->Key);
        // Node's ICU has no ISO-8859-16 and no x-user-defined, which the
        // Standard lists.
        if (encoding == "-") {
            EXPECT_TRUE(row->Key == "iso-8859-16" || row->Key == "x-user-defined");
            continue;
        }
        encodings[row].insert(encoding);
        std::vector<std::string> readings;
        for (std::string r; words >> r;) readings.push_back(r);
        ASSERT_EQ(readings.size(), 256 + sampleOrder.size());
        if (row->Kind == TRowKind::Table) {
            for (int b = 0; b < 256; ++b) {
                if (NodeDepartsAt(row->Key, b)) continue;
                EXPECT_EQ(OursReading(row->Key, std::string(1, static_cast<char>(b))), readings[b])
                    << "byte " << Hex(std::string(1, static_cast<char>(b)));
            }
            continue;
        }
        for (std::size_t s = 0; s < sampleOrder.size(); ++s) {
            if (sampleOrder[s] != row->Key) continue;
            EXPECT_EQ(OursReading(row->Key, FromHex(kSamples.at(sampleOrder[s]))), readings[256 + s])
                << "bytes " << kSamples.at(sampleOrder[s]);
        }
    }
    EXPECT_EQ(seen, rowOf.size()) << "node answered for fewer labels than it was given";
    for (const auto& [row, names] : encodings) EXPECT_EQ(names.size(), 1u) << row->Key << ": its labels name several";
}

}  // namespace
}  // namespace wrenfold
