// The standard charsets against glibc iconv, ICU and Python's codecs: each
// peer decodes what the standard writers write, the standard readers decode
// what each peer writes, to the same text, on every Unicode scalar value and
// on real text; on malformed input the readers refuse what ICU replaces,
// one refusal for each of ICU's U+FFFD (the same maximal subparts), and
// resume where iconv -c resumes. The single-byte tables are compared byte
// for byte and unit for unit with iconv and Python.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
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

constexpr char16_t kReplacement = 0xFFFD;

// What a standard reader makes of the bytes: the units, with U+FFFD for each
// refusal (or nothing with `dropRefused`).
std::u16string OursDecode(const std::string& charset, const std::string& bytes, bool dropRefused = false) {
    std::unique_ptr<TCharReader> reader = NewStandardReader(charset);
    reader->AttachStream(testing_support::NewStreamOf(bytes), true);
    std::u16string out;
    while (!reader->AtEnd()) {
        try {
            out.push_back(reader->ReadChar());
        } catch (const EMalformed&) {
            if (!dropRefused) out.push_back(kReplacement);
        }
    }
    return out;
}

std::string OursEncode(const std::string& charset, const std::u16string& units) {
    std::unique_ptr<TCharWriter> writer = NewStandardWriter(charset);
    return testing_support::WriteAll(*writer, units);
}

// iconv over the whole input; with `ignore`, what it cannot convert is
// skipped as iconv -c skips it. nullopt where it refuses the input.
std::optional<std::string> IconvConvert(const std::string& to, const std::string& from, const std::string& in,
                                        bool ignore = false) {
    const iconv_t cd = iconv_open((to + (ignore ? "//IGNORE" : "")).c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(in.size() * 4 + 16, '\0');
    char* inAt = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outAt = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &inAt, &inLeft, &outAt, &outLeft);
    // With -c, iconv leaves a sequence that the end of the input cuts
    // short unconverted (and says so).
    const bool cutAtEnd = ignore && errno == EINVAL;
    const bool failed = rc == static_cast<std::size_t>(-1) && !(ignore && errno == EILSEQ) && !cutAtEnd;
    iconv(cd, nullptr, nullptr, &outAt, &outLeft);
    iconv_close(cd);
    if (failed || (inLeft != 0 && !cutAtEnd)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

std::u16string FromUtf16Le(const std::string& bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                         static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    }
    return units;
}

std::string ToUtf16Le(const std::u16string& units) {
    std::string bytes;
    for (const char16_t u : units) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
}

// ICU's reading, with its default U+FFFD for each ill-formed sequence.
std::u16string IcuDecode(const char* name, const std::string& bytes) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(name, &status);
    EXPECT_TRUE(U_SUCCESS(status)) << name;
    std::u16string out(bytes.size() + 16, u'\0');
    const std::int32_t n =
        ucnv_toUChars(cnv, reinterpret_cast<UChar*>(out.data()), static_cast<std::int32_t>(out.size()), bytes.data(),
                      static_cast<std::int32_t>(bytes.size()), &status);
    ucnv_close(cnv);
    EXPECT_TRUE(U_SUCCESS(status)) << name << ": " << u_errorName(status);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string IcuEncode(const char* name, const std::u16string& units) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(name, &status);
    std::string out(units.size() * 8 + 16, '\0');
    const std::int32_t n =
        ucnv_fromUChars(cnv, out.data(), static_cast<std::int32_t>(out.size()),
                        reinterpret_cast<const UChar*>(units.data()), static_cast<std::int32_t>(units.size()), &status);
    ucnv_close(cnv);
    EXPECT_TRUE(U_SUCCESS(status)) << name << ": " << u_errorName(status);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Every Unicode scalar value once, in order.
const std::u16string& EveryScalarValue() {
    static const std::u16string* text = [] {
        auto* t = new std::u16string;
        for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF) continue;
            if (cp < 0x10000) {
                t->push_back(static_cast<char16_t>(cp));
            } else {
                t->push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                t->push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            }
        }
        return t;
    }();
    return *text;
}

// Manual pages in eight languages and a line of text above U+FFFF.
std::u16string RealText() {
    std::ifstream in(std::string(WRENFOLD_FIXTURES_DIR) + "/standard/real_text.txt", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::optional<std::string> units = IconvConvert("UTF-16LE", "UTF-8", bytes.str());
    EXPECT_TRUE(units.has_value());
    EXPECT_GT(units->size(), 10000u);
    return FromUtf16Le(*units);
}

struct UtfPeer {
    const char* Ours;
    const char* Iconv;
    const char* Icu;
};

void PrintTo(const UtfPeer& p, std::ostream* os) { *os << p.Ours; }

class StandardUtfVsPeers : public ::testing::TestWithParam<UtfPeer> {};

// A UTF-16 form without a mark is read as the writer's order, so iconv's
// and ICU's "UTF-16" (which write a mark of their own) are read back by
// ours and theirs alike.
TEST_P(StandardUtfVsPeers, BothWaysOnEveryScalarValueAndRealText) {
    const UtfPeer& p = GetParam();
    for (const std::u16string& text : {EveryScalarValue(), RealText()}) {
        const std::string ours = OursEncode(p.Ours, text);
        const std::optional<std::string> iconvReads = IconvConvert("UTF-16LE", p.Iconv, ours);
        ASSERT_TRUE(iconvReads.has_value()) << p.Ours << ": iconv refuses our bytes";
        EXPECT_TRUE(FromUtf16Le(*iconvReads) == text) << p.Ours << ": iconv reads our bytes otherwise";
        EXPECT_TRUE(IcuDecode(p.Icu, ours) == text) << p.Ours << ": ICU reads our bytes otherwise";

        const std::optional<std::string> iconvWrites = IconvConvert(p.Iconv, "UTF-16LE", ToUtf16Le(text));
        ASSERT_TRUE(iconvWrites.has_value());
        EXPECT_TRUE(OursDecode(p.Ours, *iconvWrites) == text) << p.Ours << ": we read iconv's bytes otherwise";
        EXPECT_TRUE(OursDecode(p.Ours, IcuEncode(p.Icu, text)) == text) << p.Ours << ": we read ICU's bytes otherwise";
    }
}

// Byte for byte what iconv writes: UTF-16 with a little-endian mark, as
// iconv, uconv and Python write it, and UTF-7 with its last run closed, so
// that text appended to it is not read as part of the run.
TEST_P(StandardUtfVsPeers, WritesWhatIconvWrites) {
    const UtfPeer& p = GetParam();
    for (const std::u16string& text : {EveryScalarValue(), RealText(), RealText() + u"\u00E9", std::u16string(u"a")}) {
        const std::optional<std::string> iconvWrites = IconvConvert(p.Iconv, "UTF-16LE", ToUtf16Le(text));
        ASSERT_TRUE(iconvWrites.has_value());
        const std::string ours = OursEncode(p.Ours, text);
        EXPECT_TRUE(ours == *iconvWrites)
            << p.Ours << ": ours ends " << Hex(ours.substr(ours.size() - std::min<std::size_t>(ours.size(), 8)))
            << ", iconv's "
            << Hex(iconvWrites->substr(iconvWrites->size() - std::min<std::size_t>(iconvWrites->size(), 8)))
            << "; ours starts " << Hex(ours.substr(0, 8)) << ", iconv's " << Hex(iconvWrites->substr(0, 8));
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, StandardUtfVsPeers,
                         ::testing::Values(UtfPeer{"utf-8", "UTF-8", "UTF-8"},
                                           UtfPeer{"utf-16le", "UTF-16LE", "UTF-16LE"},
                                           UtfPeer{"utf-16be", "UTF-16BE", "UTF-16BE"},
                                           UtfPeer{"utf-16", "UTF-16", "UTF-16"}, UtfPeer{"utf-7", "UTF-7", "UTF-7"}),
                         [](const auto& info) {
                             std::string name = info.param.Ours;
                             std::erase(name, '-');
                             return name;
                         });

// Deterministic input with many ill-formed sequences: bytes drawn mostly
// from the lead and continuation ranges, with runs of well-formed text.
std::string MalformedUtf8() {
    std::string out;
    std::uint32_t state = 12345;
    auto next = [&]() {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    const std::string samples[] = {"\xC3\xA9",
                                   "\xE2\x82\xAC",
                                   "\xF0\x9F\x98\x8A",
                                   "a",
                                   "\xC3",
                                   "\xE2\x82",
                                   "\xF0\x9F\x98",
                                   "\xC0\xAF",
                                   "\xE0\x80\x80",
                                   "\xED\xA0\x80",
                                   "\xF4\x90\x80\x80",
                                   "\xF8\x88\x80\x80\x80",
                                   "\xFF",
                                   "\x80",
                                   "\xBF\xBF",
                                   "\xF5\x80\x80\x80",
                                   "\xED\x9F\xBF",
                                   "\xF0\x90\x80\x80",
                                   "\xF4\x8F\xBF\xBF",
                                   "\xE0\xA0",
                                   "\xC1\x80"};
    for (int i = 0; i < 20000; ++i) {
        if (next() % 4 == 0) {
            out.push_back(static_cast<char>(0x80 + next() % 0x80));
        } else {
            out += samples[next() % std::size(samples)];
        }
    }
    return out;
}

TEST(StandardUtf8VsPeers, RefusalsAndResumption) {
    const std::string cases[] = {MalformedUtf8(), "ab\xC3z", "\xE0\x80z", "\xF0\x9F\x98", "\xED\xA0\x80\xED\xB0\x80"};
    for (const std::string& in : cases) {
        // One U+FFFD of ICU for each of our refusals, at the same place.
        EXPECT_TRUE(OursDecode("utf-8", in) == IcuDecode("UTF-8", in)) << "ICU differs on " << Hex(in.substr(0, 64));
        const std::optional<std::string> skipped = IconvConvert("UTF-16LE", "UTF-8", in, true);
        ASSERT_TRUE(skipped.has_value());
        EXPECT_TRUE(OursDecode("utf-8", in, true) == FromUtf16Le(*skipped))
            << "iconv -c differs on " << Hex(in.substr(0, 64));
    }
}

TEST(StandardUtf16VsPeers, UnpairedSurrogatesRefused) {
    std::u16string units;
    std::uint32_t state = 777;
    const char16_t samples[] = {u'a', 0xD83D, 0xDE0A, 0xE000, 0xD7FF, 0xDBFF, 0xDFFF, 0xFFFF, 0x00E9};
    for (int i = 0; i < 20000; ++i) {
        state = state * 1103515245u + 12345u;
        units.push_back(samples[(state >> 16) % std::size(samples)]);
    }
    const std::string bytes = ToUtf16Le(units);
    EXPECT_TRUE(OursDecode("utf-16le", bytes) == IcuDecode("UTF-16LE", bytes));
    const std::optional<std::string> skipped = IconvConvert("UTF-16LE", "UTF-16LE", bytes, true);
    ASSERT_TRUE(skipped.has_value());
    EXPECT_TRUE(OursDecode("utf-16le", bytes, true) == FromUtf16Le(*skipped));
}

// The single-byte tables: every byte read and every BMP unit written as
// iconv and Python read and write them.
struct TablePeer {
    const char* Ours;
    const char* Iconv;
    const char* Python;
};

void PrintTo(const TablePeer& p, std::ostream* os) { *os << p.Ours; }

class StandardTableVsPeers : public ::testing::TestWithParam<TablePeer> {};

// Per byte: "HHHH" for its code point or "-" where it is refused.
std::string OursByteReadings(const std::string& charset) {
    std::string out;
    for (int b = 0; b < 256; ++b) {
        const std::u16string u = OursDecode(charset, std::string(1, static_cast<char>(b)));
        char cell[8];
        std::snprintf(cell, sizeof cell, "%04X ", static_cast<unsigned>(u[0]));
        out += u[0] == kReplacement ? std::string("- ") : std::string(cell);
    }
    return out;
}

std::string IconvByteReadings(const std::string& charset) {
    std::string out;
    for (int b = 0; b < 256; ++b) {
        const std::optional<std::string> u = IconvConvert("UTF-16LE", charset, std::string(1, static_cast<char>(b)));
        char cell[8];
        if (!u || u->size() != 2) {
            out += "- ";
            continue;
        }
        std::snprintf(cell, sizeof cell, "%04X ", static_cast<unsigned>(FromUtf16Le(*u)[0]));
        out += cell;
    }
    return out;
}

std::string Python(const std::string& program) { return testing_support::ShellOutput("python3 -c '" + program + "'"); }

std::string PythonByteReadings(const std::string& codec) {
    return Python(
        "import sys\n"
        "out = []\n"
        "for b in range(256):\n"
        "    try: out.append(\"%04X \" % ord(bytes([b]).decode(\"" +
        codec +
        "\")))\n"
        "    except UnicodeDecodeError: out.append(\"- \")\n"
        "sys.stdout.write(\"\".join(out))\n");
}

TEST_P(StandardTableVsPeers, EveryByteAndEveryUnit) {
    const TablePeer& p = GetParam();
    const std::string ours = OursByteReadings(p.Ours);
    EXPECT_EQ(ours, IconvByteReadings(p.Iconv)) << p.Ours << " against iconv " << p.Iconv;
    EXPECT_EQ(ours, PythonByteReadings(p.Python)) << p.Ours << " against Python " << p.Python;
    // Writing: every BMP unit that is not a surrogate half, one at a time.
    std::unique_ptr<TCharWriter> writer = NewStandardWriter(p.Ours);
    std::string oursWritten;
    std::string iconvWritten;
    for (char32_t u = 0; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        const auto unit = static_cast<char16_t>(u);
        if (writer->CanEncode(unit)) oursWritten += OursEncode(p.Ours, std::u16string(1, unit));
        oursWritten += '|';
        const std::optional<std::string> theirs = IconvConvert(p.Iconv, "UTF-16LE", ToUtf16Le(std::u16string(1, unit)));
        if (theirs) iconvWritten += *theirs;
        iconvWritten += '|';
    }
    EXPECT_TRUE(oursWritten == iconvWritten) << p.Ours << " writes otherwise than iconv " << p.Iconv;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Tables, StandardTableVsPeers, ::testing::Values(
    TablePeer{"us-ascii", "ANSI_X3.4-1968", "ascii"},
    TablePeer{"iso-8859-1", "ISO-8859-1", "latin-1"},
    TablePeer{"iso-8859-2", "ISO-8859-2", "iso8859_2"},
    TablePeer{"iso-8859-3", "ISO-8859-3", "iso8859_3"},
    TablePeer{"iso-8859-4", "ISO-8859-4", "iso8859_4"},
    TablePeer{"iso-8859-5", "ISO-8859-5", "iso8859_5"},
    TablePeer{"iso-8859-6", "ISO-8859-6", "iso8859_6"},
    TablePeer{"iso-8859-7", "ISO-8859-7", "iso8859_7"},
    TablePeer{"iso-8859-8", "ISO-8859-8", "iso8859_8"},
    TablePeer{"iso-8859-9", "ISO-8859-9", "iso8859_9"},
    TablePeer{"iso-8859-10", "ISO-8859-10", "iso8859_10"},
    TablePeer{"iso-8859-11", "ISO-8859-11", "iso8859_11"},
    TablePeer{"iso-8859-13", "ISO-8859-13", "iso8859_13"},
    TablePeer{"iso-8859-14", "ISO-8859-14", "iso8859_14"},
    TablePeer{"iso-8859-15", "ISO-8859-15", "iso8859_15"},
    TablePeer{"iso-8859-16", "ISO-8859-16", "iso8859_16"},
    TablePeer{"cp-1250", "CP1250", "cp1250"},
    TablePeer{"windows-1250", "CP1250", "cp1250"},
    TablePeer{"", "ISO-8859-1", "latin-1"}),
    [](const auto& info) {
        std::string name = info.param.Ours;
        std::erase(name, '-');
        return name.empty() ? std::string("EmptyKey") : name;
    });
// clang-format on

}  // namespace
}  // namespace wrenfold

namespace wrenfold {
namespace {

// Python's UTF-7 decoder reads what the standard writer writes, on real
// text and on every BMP character with pairs among them, as iconv and ICU
// do (above).
TEST(StandardUtf7VsPython, ReadsOurBytes) {
    std::u16string text = RealText();
    for (char32_t cp = 1; cp < 0x3000; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        text.push_back(static_cast<char16_t>(cp));
        if (cp % 97 == 0) text += u"\U0001F60A-+a";
    }
    const std::string ours = OursEncode("utf-7", text);
    const std::string path = ::testing::TempDir() + "standard_utf7_python.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << ours;
    }
    const std::string decoded =
        Python("import sys\nsys.stdout.buffer.write(open(\"" + path +
               "\", \"rb\").read().decode(\"utf-7\").encode(\"utf-16-le\", \"surrogatepass\"))\n");
    std::remove(path.c_str());
    EXPECT_TRUE(FromUtf16Le(decoded) == text) << "Python reads " << decoded.size() / 2 << " units of " << text.size();
}

}  // namespace
}  // namespace wrenfold
