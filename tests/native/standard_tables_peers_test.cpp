// The single-byte tables of the WHATWG encodings, of tis-620 and of the DOS
// code pages against every peer on this machine that knows them: each byte
// read, and each BMP code point written, as glibc iconv and ICU (in this
// process), Python's codecs and node's TextDecoder (one process per table,
// over a file of all cases; node only reads) read and write them. Where a
// peer departs from the row's source on purpose or by its own edition, the
// bytes are listed with why; they must really read otherwise there, and the
// code points they read as on either side are left out of the writing
// check. A peer that is missing is skipped with a message.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "charset/standard.h"
#include "charset_test_support.h"
#include "shell_output.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::Hex;

enum class TPeer { Iconv, Icu, Python, Node };

const char* PeerName(TPeer peer) {
    switch (peer) {
    case TPeer::Iconv: return "iconv";
    case TPeer::Icu: return "ICU";
    case TPeer::Python: return "Python";
    case TPeer::Node: return "node";
    }
    return "?";
}

struct TDeparture {
    TPeer Peer;
    std::vector<int> Bytes;
    const char* Why;
    // A peer's own fault that a later version of it may mend: the bytes may
    // also read alike.
    bool MayAgree = false;
    // The peer writes a code point that the table lacks as its canonical
    // decomposition (a letter and a combining mark), where the table
    // refuses it.
    bool Decomposes = false;
};

struct TTablePeers {
    const char* Key;
    const char* Iconv;  // nullptr: the peer has no such charset
    const char* Icu;
    const char* Python;
    const char* Node;
    std::vector<TDeparture> Departures;
};

void PrintTo(const TTablePeers& c, std::ostream* os) { *os << c.Key; }

std::vector<int> Bytes(int first, int last) {
    std::vector<int> bytes;
    for (int b = first; b <= last; ++b) bytes.push_back(b);
    return bytes;
}

std::vector<int> Joined(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A peer's readings and writings in one form: per byte the code point read
// ("HHHH") or "-" where it refuses the byte; per BMP code point (surrogate
// halves left out) the bytes written in hex, or "-".
struct TReadings {
    std::vector<std::string> Read = std::vector<std::string>(256);
    std::map<char32_t, std::string> Written;
};

std::string Cell(char32_t cp) {
    char text[12];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(cp));
    return text;
}

std::vector<char32_t> Repertoire() {
    std::vector<char32_t> units;
    for (char32_t u = 0; u < 0x10000; ++u) {
        if (u < 0xD800 || u > 0xDFFF) units.push_back(u);
    }
    return units;
}

std::string ToUtf16Le(char32_t unit) { return {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)}; }

TReadings Ours(const std::string& key) {
    TReadings out;
    for (int b = 0; b < 256; ++b) {
        std::unique_ptr<TCharReader> reader = NewStandardReader(key);
        reader->AttachStream(testing_support::NewStreamOf(std::string(1, static_cast<char>(b))), true);
        try {
            out.Read[b] = Cell(reader->ReadChar());
        } catch (const EMalformed&) {
            out.Read[b] = "-";
        }
    }
    std::unique_ptr<TCharWriter> writer = NewStandardWriter(key);
    for (const char32_t u : Repertoire()) {
        const auto unit = static_cast<char16_t>(u);
        out.Written[u] = writer->CanEncode(unit)
                             ? Hex(testing_support::WriteAll(*NewStandardWriter(key), std::u16string(1, unit)))
                             : "-";
    }
    return out;
}

// One conversion of a whole input; nullopt where iconv refuses any of it.
std::optional<std::string> IconvOnce(iconv_t cd, const std::string& in) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(16, '\0');
    char* inAt = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outAt = out.data();
    std::size_t outLeft = out.size();
    if (iconv(cd, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) ||
        iconv(cd, nullptr, nullptr, &outAt, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
        return std::nullopt;
    }
    out.resize(out.size() - outLeft);
    return out;
}

std::optional<TReadings> Iconv(const char* name) {
    const iconv_t decoder = iconv_open("UTF-16LE", name);
    const iconv_t encoder = iconv_open(name, "UTF-16LE");
    if (decoder == reinterpret_cast<iconv_t>(-1) || encoder == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    TReadings out;
    for (int b = 0; b < 256; ++b) {
        const std::optional<std::string> units = IconvOnce(decoder, std::string(1, static_cast<char>(b)));
        out.Read[b] = units && units->size() == 2
                          ? Cell(static_cast<std::uint8_t>((*units)[0]) | static_cast<std::uint8_t>((*units)[1]) << 8)
                          : "-";
    }
    for (const char32_t u : Repertoire()) {
        const std::optional<std::string> bytes = IconvOnce(encoder, ToUtf16Le(u));
        out.Written[u] = bytes ? Hex(*bytes) : "-";
    }
    iconv_close(decoder);
    iconv_close(encoder);
    return out;
}

std::optional<TReadings> Icu(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(name, &status);
    if (U_FAILURE(status)) return std::nullopt;
    ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    TReadings out;
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        UChar units[4];
        status = U_ZERO_ERROR;
        const std::int32_t n = ucnv_toUChars(cnv, units, 4, &byte, 1, &status);
        out.Read[b] = U_SUCCESS(status) && n == 1 ? Cell(units[0]) : "-";
    }
    for (const char32_t u : Repertoire()) {
        const auto unit = static_cast<UChar>(u);
        char bytes[8];
        status = U_ZERO_ERROR;
        const std::int32_t n = ucnv_fromUChars(cnv, bytes, sizeof bytes, &unit, 1, &status);
        // ICU drops a default-ignorable code point that the charset lacks,
        // where the others refuse it: no bytes count as a refusal.
        out.Written[u] = U_SUCCESS(status) && n > 0 ? Hex(std::string(bytes, static_cast<std::size_t>(n))) : "-";
    }
    ucnv_close(cnv);
    return out;
}

// One line for each byte, then one for each code point of Repertoire().
constexpr const char* kPythonProgram = R"py(
import sys
codec = sys.argv[1]
out = []
for b in range(256):
    try:
        text = bytes([b]).decode(codec)
        out.append("%04X" % ord(text) if len(text) == 1 else "-")
    except UnicodeDecodeError:
        out.append("-")
for u in list(range(0xD800)) + list(range(0xE000, 0x10000)):
    try:
        out.append(chr(u).encode(codec).hex().upper() or "-")
    except UnicodeEncodeError:
        out.append("-")
sys.stdout.write("\n".join(out) + "\n")
)py";

constexpr const char* kNodeProgram = R"js(
const decoder = new TextDecoder(process.argv[2], {fatal: true});
const out = [];
for (let b = 0; b < 256; b++) {
  let cell;
  try {
    const text = decoder.decode(Uint8Array.of(b));
    cell = text.length === 1 ? text.charCodeAt(0).toString(16).toUpperCase().padStart(4, "0") : "-";
  } catch (e) { cell = "-"; }
  out.push(cell);
}
console.log(out.join("\n"));
)js";

std::optional<TReadings> FromProcess(const std::string& interpreter, const char* program, const char* name,
                                     bool writes) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir.Join("peer"), program);
    std::istringstream lines(
        testing_support::ShellOutput(interpreter + " '" + dir.Join("peer") + "' '" + name + "' 2>/dev/null"));
    TReadings out;
    for (int b = 0; b < 256; ++b) {
        if (!std::getline(lines, out.Read[b])) return std::nullopt;
    }
    if (!writes) return out;
    for (const char32_t u : Repertoire()) {
        if (!std::getline(lines, out.Written[u])) return std::nullopt;
    }
    return out;
}

bool Have(const char* command) { return std::system((std::string(command) + " >/dev/null 2>&1").c_str()) == 0; }

std::optional<TReadings> PeerReadings(TPeer peer, const char* name) {
    switch (peer) {
    case TPeer::Iconv: return Iconv(name);
    case TPeer::Icu: return Icu(name);
    case TPeer::Python: return FromProcess("python3", kPythonProgram, name, true);
    case TPeer::Node: return FromProcess("node", kNodeProgram, name, false);
    }
    return std::nullopt;
}

std::string ByteHex(int b) { return Hex(std::string(1, static_cast<char>(b))); }

void ExpectAgreement(const TTablePeers& c, const TReadings& ours, TPeer peer, const TReadings& theirs) {
    std::set<int> departing;
    for (const TDeparture& d : c.Departures) {
        if (d.Peer == peer) departing.insert(d.Bytes.begin(), d.Bytes.end());
    }
    std::set<char32_t> leftOut;
    bool mayAgree = false;
    bool decomposes = false;
    for (const TDeparture& d : c.Departures) {
        mayAgree |= d.Peer == peer && d.MayAgree;
        decomposes |= d.Peer == peer && d.Decomposes;
    }
    for (int b = 0; b < 256; ++b) {
        if (departing.count(b) != 0) {
            if (!mayAgree) {
                EXPECT_NE(ours.Read[b], theirs.Read[b])
                    << c.Key << " byte " << ByteHex(b) << " is listed as read otherwise by " << PeerName(peer);
            }
            for (const std::string& cell : {ours.Read[b], theirs.Read[b]}) {
                if (cell != "-") leftOut.insert(static_cast<char32_t>(std::stoul(cell, nullptr, 16)));
            }
            continue;
        }
        EXPECT_EQ(ours.Read[b], theirs.Read[b]) << c.Key << " byte " << ByteHex(b) << " read by " << PeerName(peer);
    }
    if (theirs.Written.empty()) return;
    std::size_t otherwise = 0;
    std::size_t decomposed = 0;
    for (const auto& [u, bytes] : ours.Written) {
        if (leftOut.count(u) != 0 || bytes == theirs.Written.at(u)) continue;
        if (decomposes && bytes == "-" && theirs.Written.at(u) != "-") {
            ++decomposed;
            continue;
        }
        if (++otherwise <= 40) {
            ADD_FAILURE() << c.Key << " writes U+" << Cell(u) << " as " << bytes << ", " << PeerName(peer) << " as "
                          << theirs.Written.at(u);
        }
    }
    EXPECT_EQ(otherwise, 0u) << c.Key << ": code points written otherwise than " << PeerName(peer);
    EXPECT_EQ(decomposes, decomposed > 0) << c.Key << ": " << PeerName(peer) << " is listed as writing letters "
                                          << "with marks as two bytes, and wrote " << decomposed;
}

class StandardTablesVsPeers : public ::testing::TestWithParam<TTablePeers> {};

TEST_P(StandardTablesVsPeers, EveryByteAndEveryCodePoint) {
    const TTablePeers& c = GetParam();
    const TReadings ours = Ours(c.Key);
    const std::pair<TPeer, const char*> peers[] = {
        {TPeer::Iconv, c.Iconv}, {TPeer::Icu, c.Icu}, {TPeer::Python, c.Python}, {TPeer::Node, c.Node}};
    int compared = 0;
    for (const auto& [peer, name] : peers) {
        if (name == nullptr) continue;
        if ((peer == TPeer::Python && !Have("python3 --version")) || (peer == TPeer::Node && !Have("node --version"))) {
            std::printf("%s: %s is not installed; not compared with it\n", c.Key, PeerName(peer));
            continue;
        }
        const std::optional<TReadings> theirs = PeerReadings(peer, name);
        ASSERT_TRUE(theirs.has_value()) << PeerName(peer) << " has no " << name;
        SCOPED_TRACE(std::string(PeerName(peer)) + " " + name);
        ExpectAgreement(c, ours, peer, *theirs);
        ++compared;
    }
    EXPECT_GE(compared, 2) << c.Key << ": fewer than two peers";
}

// The bytes that code page's Windows table leaves out and the WHATWG
// indexes read as C1 controls; glibc and Python refuse them.
const std::vector<int> kHoles1250 = {0x81, 0x83, 0x88, 0x90, 0x98};
const std::vector<int> kHoles1252 = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
const std::vector<int> kHoles1253 = {0x81, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F,
                                     0x90, 0x98, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F};
const std::vector<int> kHoles1254 = {0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E};
const std::vector<int> kHoles1255 = {0x81, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F};
const std::vector<int> kHoles1257 = {0x81, 0x83, 0x88, 0x8A, 0x8C, 0x90, 0x98, 0x9A, 0x9C, 0x9F};
const std::vector<int> kHoles1258 = {0x81, 0x8A, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9D, 0x9E};
const std::vector<int> kHoles874 = Joined(Joined(Bytes(0x81, 0x84), Bytes(0x86, 0x90)), Bytes(0x98, 0x9F));

constexpr const char* kC1 = "the Standard reads the bytes the code page leaves out as C1 controls";
constexpr const char* kIbmControls = "ICU's IBM tables swap 0x1A, 0x1C and 0x7F";

std::vector<TDeparture> Holes(const std::vector<int>& holes) {
    return {{TPeer::Iconv, holes, kC1}, {TPeer::Python, holes, kC1}};
}

std::vector<TDeparture> With(std::vector<TDeparture> a, const std::vector<TDeparture>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// clang-format off
const TTablePeers kTables[] = {
    {"ibm866", "IBM866", "IBM866", "cp866", "ibm866",
     {{TPeer::Icu, {0x1A, 0x1C, 0x7F}, kIbmControls}, {TPeer::Node, {0x1A, 0x1C, 0x7F}, kIbmControls}}},
    {"koi8-r", "KOI8-R", "KOI8-R", "koi8_r", "koi8-r", {}},
    // The Standard's KOI8-U is KOI8-RU's letters at 0xAE and 0xBE; every
    // peer has RFC 2319's box drawings there.
    {"koi8-u", "KOI8-U", "KOI8-U", "koi8_u", "koi8-u",
     {{TPeer::Iconv, {0xAE, 0xBE}, "RFC 2319"}, {TPeer::Icu, {0xAE, 0xBE}, "RFC 2319"},
      {TPeer::Python, {0xAE, 0xBE}, "RFC 2319"}, {TPeer::Node, {0xAE, 0xBE}, "RFC 2319"}}},
    {"macintosh", "MACINTOSH", "macintosh", "mac_roman", "macintosh",
     {{TPeer::Iconv, {0xC6, 0xF0}, "glibc's older table: U+0394 and a Private Use code for the Apple logo"}}},
    {"x-mac-cyrillic", "MAC-CYRILLIC", "x-mac-cyrillic", "mac_cyrillic", "x-mac-cyrillic",
     {{TPeer::Iconv, {0xFF}, "glibc's table before the euro: U+00A4"}}},
    {"windows-874", "WINDOWS-874", "windows-874", "cp874", "windows-874",
     With(Holes(kHoles874), {{TPeer::Icu, Joined(Bytes(0xDB, 0xDE), Bytes(0xFC, 0xFF)), "ICU reads Private Use"},
                             {TPeer::Node, Joined(Bytes(0xDB, 0xDE), Bytes(0xFC, 0xFF)), "ICU reads Private Use"}})},
    {"x-cp1250", "CP1250", "windows-1250", "cp1250", "windows-1250", Holes(kHoles1250)},
    {"windows-1251", "CP1251", "windows-1251", "cp1251", "windows-1251", Holes({0x98})},
    // nodejs/node#60888: node 20.18.3 and later read windows-1252 as Latin-1.
    {"windows-1252", "CP1252", "windows-1252", "cp1252", "windows-1252",
     With(Holes(kHoles1252), {{TPeer::Node, Bytes(0x80, 0x9F), "node reads it as Latin-1", true}})},
    {"windows-1253", "CP1253", "windows-1253", "cp1253", "windows-1253",
     With(Holes(kHoles1253), {{TPeer::Icu, {0xAA}, "ICU reads U+00AA, which the Standard leaves out"},
                              {TPeer::Node, {0xAA}, "ICU reads U+00AA, which the Standard leaves out"}})},
    {"windows-1254", "CP1254", "windows-1254", "cp1254", "windows-1254", Holes(kHoles1254)},
    // U+05BA at 0xCA came into Microsoft's table later than the peers'.
    {"windows-1255", "CP1255", "windows-1255", "cp1255", "windows-1255",
     With(Holes(Joined(kHoles1255, {0xCA})),
          {{TPeer::Icu, {0xCA}, "no U+05BA"}, {TPeer::Node, {0xCA}, "no U+05BA"},
           {TPeer::Iconv, {}, "glibc writes a letter with a point decomposed", false, true}})},
    {"windows-1256", "CP1256", "windows-1256", "cp1256", "windows-1256", {}},
    {"windows-1257", "CP1257", "windows-1257", "cp1257", "windows-1257", Holes(kHoles1257)},
    {"windows-1258", "CP1258", "windows-1258", "cp1258", "windows-1258",
     With(Holes(kHoles1258),
          {{TPeer::Iconv, {}, "glibc writes a letter with a mark decomposed", false, true}})},
    {"iso-8859-8-i", "ISO-8859-8", "ISO-8859-8-I", "iso8859_8", "iso-8859-8-i", {}},
    // glibc's TIS-620 is the source; ICU's is windows-874, Python's reads
    // 0x80-0x9F as C1 controls.
    {"tis-620", "TIS-620", "TIS-620", "tis_620", nullptr,
     {{TPeer::Icu, Joined(Joined(Bytes(0x80, 0xA0), Bytes(0xDB, 0xDE)), Bytes(0xFC, 0xFF)), "ICU's is windows-874"},
      {TPeer::Python, Bytes(0x80, 0x9F), "Python reads C1 controls"}}},
    {"ibm437", "IBM437", "IBM437", "cp437", nullptr,
     {{TPeer::Icu, {0x1A, 0x1C, 0x7F, 0xE6}, "the IBM swap, and ICU reads 0xE6 as the Greek mu"}}},
    {"ibm850", "IBM850", "IBM850", "cp850", nullptr, {{TPeer::Icu, {0x1A, 0x1C, 0x7F}, kIbmControls}}},
    {"ibm852", "IBM852", "IBM852", "cp852", nullptr,
     {{TPeer::Icu, {0x1A, 0x1C, 0x7F, 0xAA}, "the IBM swap, and ICU's table lacks U+00AC at 0xAA"}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Tables, StandardTablesVsPeers, ::testing::ValuesIn(kTables), [](const auto& info) {
    std::string name = info.param.Key;
    std::erase_if(name, [](char ch) { return ch == '-' || ch == '_'; });
    return name;
});

}  // namespace
}  // namespace wrenfold
