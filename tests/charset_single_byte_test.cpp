// The single-byte readers and writers as the registry serves them: bytes
// without a character, the reverse index and its probe order, the round
// trip of every table, character references and CanEncode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "base/stream.h"
#include "charset/registry.h"
#include "charset/single_byte.h"
#include "charset/single_byte_steps.h"
#include "charset/tables/code_tables.h"
#include "charset_test_support.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::Bytes;
using testing_support::Hex;
using testing_support::Transcript;
using testing_support::WriteAll;

// Also the parameter of SingleByteKeyTest, whose tests run once for every row of the list below.
struct SingleByteKey {
    const char* Key;
    const TCodeTable* Table;
};

// Nineteen keys over seventeen tables: three keys share Iso8859_1Table and two share Cp1250Table.
// A single-byte charset added to the registry is not tested here until it has a row.
const SingleByteKey kSingleByteKeys[] = {
    {"", &Iso8859_1Table},
    {"us-ascii", &Iso8859_1Table},
    {"iso-8859-1", &Iso8859_1Table},
    {"iso-8859-2", &Iso8859_2Table},
    {"iso-8859-3", &Iso8859_3Table},
    {"iso-8859-4", &Iso8859_4Table},
    {"iso-8859-5", &Iso8859_5Table},
    {"iso-8859-6", &Iso8859_6Table},
    {"iso-8859-7", &Iso8859_7Table},
    {"iso-8859-8", &Iso8859_8Table},
    {"iso-8859-9", &Iso8859_9Table},
    {"iso-8859-10", &Iso8859_10Table},
    {"iso-8859-11", &Iso8859_11Table},
    {"iso-8859-13", &Iso8859_13Table},
    {"iso-8859-14", &Iso8859_14Table},
    {"iso-8859-15", &Iso8859_15Table},
    {"iso-8859-16", &Iso8859_16Table},
    {"cp-1250", &Cp1250Table},
    {"windows-1250", &Cp1250Table},
};

// Picked up by GoogleTest when it describes a parameter. The brackets make the empty key visible.
void PrintTo(const SingleByteKey& c, std::ostream* os) { *os << "key [" << c.Key << "]"; }

// GoogleTest does not take hyphens or an empty text in a test name, so "iso-8859-1" becomes
// "iso_8859_1" and the empty key gets a word of its own. The results must stay distinct.
std::string TestNameOf(const char* key) {
    std::string name = *key ? key : "empty_key";
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// Uses EXPECT because an ASSERT cannot leave a function that returns a value. The caller may
// therefore get null and has to check before using it.
std::unique_ptr<TCharReader> ReaderFor(const char* key) {
    std::unique_ptr<TCharReader> reader = NewCharReader(key);
    EXPECT_NE(reader, nullptr) << key;
    return reader;
}

std::unique_ptr<TCharWriter> WriterFor(const char* key) {
    std::unique_ptr<TCharWriter> writer = NewCharWriter(key);
    EXPECT_NE(writer, nullptr) << key;
    return writer;
}

// Converts the units with a fresh writer, so that no state passes from one call to the next.
// Without a writer it returns a text instead of dereferencing null, and the caller's comparison
// fails.
std::string Written(const char* key, const std::u16string& units, bool charRefs = false) {
    std::unique_ptr<TCharWriter> writer = WriterFor(key);
    if (writer == nullptr) return "(no writer)";
    // Has to be set before the first unit is written, since it decides what happens to units the
    // table lacks.
    writer->SetUseCharRefs(charRefs);
    return WriteAll(*writer, units);
}

// --- Reading ----------------------------------------------------------------

struct ReadCase {
    const char* Name;
    const char* Key;
    // A std::string and not a char pointer, since some inputs hold a NUL byte in the middle.
    std::string Input;
    // One item per read: "U+0041" for a unit, and for a failure the stream positions before and
    // after it.
    std::string Expected;  // the transcript
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.Name << ": [" << c.Key << "] " << Hex(c.Input); }

class SingleByteRead : public ::testing::TestWithParam<ReadCase> {};

// Feeds the whole input to one reader, which has to go on after a failure. "A", NUL, "B" gives
// "U+0041 !1-2: U+0042": the NUL raises, the position still moves from 1 to 2, and the next read
// returns the B.
TEST_P(SingleByteRead, GivesTheTranscript) {
    const ReadCase& c = GetParam();
    std::unique_ptr<TCharReader> reader = ReaderFor(c.Key);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(Transcript(*reader, c.Input), c.Expected) << Hex(c.Input);
}

// A failure with an empty message is "!AT-AFTER:".
INSTANTIATE_TEST_SUITE_P(
    Cases, SingleByteRead,
    ::testing::Values(ReadCase{"Latin1HighBytes", "iso-8859-1", "A\xE9\xFF", "U+0041 U+00E9 U+00FF"},
                      ReadCase{"UsAsciiIsLatin1", "us-ascii", "\x80\xE9", "U+0080 U+00E9"},
                      ReadCase{"EmptyKeyIsLatin1", "", "\xA4", "U+00A4"},
                      ReadCase{"NulIsNoCharacter", "iso-8859-2", Bytes("A\0B"), "U+0041 !1-2: U+0042"},
                      ReadCase{"Cp1250Hole88", "cp-1250", "\x88", "!0-1:"},
                      ReadCase{"Windows1250Holes", "windows-1250",
                               "\x81\x83\x90\x98"
                               "a",
                               "!0-1: !1-2: !2-3: !3-4: U+0061"},
                      ReadCase{"Cp1250Euro", "cp-1250", "\x80", "U+20AC"},
                      ReadCase{"Iso8859_3HoleA5ReadsAsItself", "iso-8859-3", "\xA5", "U+00A5"},
                      ReadCase{"Iso8859_7A4IsNotTheEuro", "iso-8859-7", "\xA4", "U+00A4"},
                      ReadCase{"Iso8859_15A4IsTheEuro", "iso-8859-15", "\xA4", "U+20AC"},
                      ReadCase{"Iso8859_8HoleD7", "iso-8859-8", "\xAA\xD7", "U+00D7 U+00D7"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.Name); });

class SingleByteKeyTest : public ::testing::TestWithParam<SingleByteKey> {};

TEST_P(SingleByteKeyTest, NulRaisesIllegalCharWithAnEmptyMessage) {
    std::unique_ptr<TCharReader> reader = ReaderFor(GetParam().Key);
    ASSERT_NE(reader, nullptr);
    // Bytes keeps the NUL, where a std::string made from the plain literal would be empty. The
    // position moves from 0 to 1 although the read raises.
    EXPECT_EQ(Transcript(*reader, Bytes("\0")), "!0-1:");
}

TEST_P(SingleByteKeyTest, ReadAtTheEndRaisesUnexpectedEndOfInput) {
    std::unique_ptr<TCharReader> reader = ReaderFor(GetParam().Key);
    ASSERT_NE(reader, nullptr);
    reader->AttachStream(testing_support::NewStreamOf("A"), true);
    EXPECT_EQ(reader->ReadChar(), u'A');
    // Caught by hand because the message is compared as well as the type.
    try {
        reader->ReadChar();
        ADD_FAILURE() << "no exception";
    } catch (const EIllegalChar& e) {
        EXPECT_EQ(e.Message(), "Unexpected end of input");
    }
    // The failed read leaves the position behind the single byte; it moves nothing at the end.
    EXPECT_EQ(reader->Stream()->Position(), 1);
}

// Every byte that has a character reads as it and writes back as itself;
// only in iso-8859-8 the hole 0xD7 writes as the multiplication sign 0xAA.
TEST_P(SingleByteKeyTest, EveryByteRoundTrips) {
    const SingleByteKey& c = GetParam();
    std::string input;
    std::string expected;
    for (int b = 0; b < 256; ++b) {
        // An entry of 0 makes the reader raise, which would end the loop below with an exception.
        // Byte 00 is left out for this reason in every table, and for Cp1250 also 81, 83, 88, 90
        // and 98, which leaves 250 bytes.
        if ((*c.Table)[static_cast<std::size_t>(b)] == 0) continue;
        input += static_cast<char>(b);
        // Both bytes read as U+00D7, and the search in the reverse index comes to AA, so D7 cannot
        // come back as itself.
        const bool sharedInHebrew = std::string(c.Key) == "iso-8859-8" && b == 0xD7;
        expected += static_cast<char>(sharedInHebrew ? 0xAA : b);
    }
    std::unique_ptr<TCharReader> reader = ReaderFor(c.Key);
    ASSERT_NE(reader, nullptr);
    reader->AttachStream(testing_support::NewStreamOf(input), true);
    std::u16string units;
    while (!reader->AtEnd()) units += reader->ReadChar();
    // One unit per byte. A lost or doubled unit is reported here rather than as a long difference
    // between the outputs.
    ASSERT_EQ(units.size(), input.size());
    const std::string output = Written(c.Key, units);
    EXPECT_EQ(Hex(output), Hex(expected));
}

// The writer can encode exactly the code points of its table, 0 among them.
TEST_P(SingleByteKeyTest, CanEncodeExactlyTheTablesCodePoints) {
    const SingleByteKey& c = GetParam();
    // A set, because several bytes can share one code point; asking it is independent of the
    // writer's own reverse index.
    std::set<std::uint16_t> codePoints(c.Table->begin(), c.Table->end());
    std::unique_ptr<TCharWriter> writer = WriterFor(c.Key);
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(writer->CanEncode(0));
    // The counter is wider than the unit: a 16-bit one would wrap from FFFF to 0 and the loop
    // would never end.
    for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
        const auto unit = static_cast<char16_t>(u);
        // ASSERT stops at the first wrong unit instead of reporting up to 65536 of them.
        ASSERT_EQ(writer->CanEncode(unit), codePoints.count(static_cast<std::uint16_t>(u)) == 1)
            << "U+" << std::hex << u;
    }
}

// The writer takes one unit at a time, so the pair D83D DE00 is not joined to one code point.
// Neither half is in a table, so both vanish, or become two references when references are on.
TEST_P(SingleByteKeyTest, SurrogateHalvesAreDroppedOrWrittenAsReferences) {
    const char* key = GetParam().Key;
    EXPECT_EQ(Written(key, u"a\xD83D\xDE00z"), "az");
    EXPECT_EQ(Written(key, u"a\xD83D\xDE00z", true), "a&#xD83D;&#xDE00;z");
}

INSTANTIATE_TEST_SUITE_P(Keys, SingleByteKeyTest, ::testing::ValuesIn(kSingleByteKeys),
                         [](const ::testing::TestParamInfo<SingleByteKey>& info) {
                             // The name has to pass through TestNameOf, as the keys hold hyphens
                             // and one of them is empty.
                             return TestNameOf(info.param.Key);
                         });

// --- Writing ------------------------------------------------------------------

struct WriteCase {
    const char* Name;
    const char* Key;
    // Built with an explicit length where the unit is NUL; a plain literal would give an empty
    // string.
    std::u16string Units;
    bool CharRefs;
    std::string Expected;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.Name << ": [" << c.Key << "] " << testing_support::HexUnits(c.Units)
        << (c.CharRefs ? " with char refs" : "");
}

class SingleByteWrite : public ::testing::TestWithParam<WriteCase> {};

// Both sides are compared as hex, which keeps bytes without a printable form readable in a
// failure.
TEST_P(SingleByteWrite, GivesTheBytes) {
    const WriteCase& c = GetParam();
    EXPECT_EQ(Hex(Written(c.Key, c.Units, c.CharRefs)), Hex(c.Expected));
}

// A unit that the table lacks is dropped, or with references on written as "&#x", four upper-case
// hex digits and ";". A unit that the table has is never a reference: in iso-8859-15 the euro sign
// is the byte A4, which leaves U+00A4 without a byte, so that one becomes "&#x00A4;".
INSTANTIATE_TEST_SUITE_P(Cases, SingleByteWrite,
                         ::testing::Values(
                             // The six index entries with code point 0 belong to 00 81 83 88 90
                             // 98; the probes 127, 63, 31, 15, 7, 3 end on the fourth.
                             WriteCase{"Cp1250NulIs88", "cp-1250", std::u16string(1, u'\0'), false, "\x88"},
                             WriteCase{"Windows1250NulIs88", "windows-1250", std::u16string(1, u'\0'), false, "\x88"},
                             WriteCase{"Latin1NulIs00", "iso-8859-1", std::u16string(1, u'\0'), false, Bytes("\0")},
                             WriteCase{"Iso8859_8TimesIsAA", "iso-8859-8", u"\u00D7", false, "\xAA"},
                             WriteCase{"Latin1EuroDropped", "iso-8859-1", u"a\u20ACb", false, "ab"},
                             WriteCase{"Latin1EuroAsReference", "iso-8859-1", u"a\u20ACb", true, "a&#x20AC;b"},
                             WriteCase{"ReferenceHasFourDigits", "iso-8859-1", u"\u0100", true, "&#x0100;"},
                             WriteCase{"ReferenceIsUpperCase", "us-ascii", u"\uABCD\uFFFF", true, "&#xABCD;&#xFFFF;"},
                             WriteCase{"EncodableUnitIsNoReference", "iso-8859-2", u"\u017D", true, "\xAE"},
                             WriteCase{"Cp1250Euro", "cp-1250", u"\u20AC", false, "\x80"},
                             WriteCase{"Iso8859_15EuroAndCurrencySign", "iso-8859-15", u"\u20AC\u00A4", true,
                                       "\xA4&#x00A4;"},
                             WriteCase{"UsAsciiWritesLatin1", "us-ascii", u"\u00E9\u00FF\u0100", false, "\xE9\xFF"}),
                         [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.Name); });

TEST(SingleByteWriteNul, IsByte00ForEveryTableButCp1250) {
    for (const SingleByteKey& c : kSingleByteKeys) {
        // The address of the table identifies it, so this holds for both "cp-1250" and
        // "windows-1250".
        const bool cp1250 = c.Table == &Cp1250Table;
        EXPECT_EQ(Hex(Written(c.Key, std::u16string(1, u'\0'))), cp1250 ? "88" : "00") << "key [" << c.Key << "]";
    }
}

// In this table byte and code point are the same number, so the encodable units are exactly 0000
// to 00FF.
TEST(SingleByteCanEncode, Latin1KeysCoverUpToU00FFAndNothingAbove) {
    for (const char* key : {"", "us-ascii", "iso-8859-1"}) {
        std::unique_ptr<TCharWriter> writer = WriterFor(key);
        ASSERT_NE(writer, nullptr);
        for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
            ASSERT_EQ(writer->CanEncode(static_cast<char16_t>(u)), u <= 0xFF) << "[" << key << "] " << u;
        }
    }
}

// --- The reverse index --------------------------------------------------------

// The index as sixteen-digit keys sorted as text: the code point and then
// the byte, each as eight decimal digits.
TReverseIndex IndexFromTextKeys(const TCodeTable& table) {
    // Builds the expected index without the writer's own sorting. The fixed width with leading
    // zeros makes text order equal to numeric order, the byte deciding between equal code points.
    // In iso-8859-2 the byte AE with U+017D gives "0000038100000174".
    std::vector<std::string> keys;
    char key[40];
    for (int b = 0; b < 256; ++b) {
        std::snprintf(key, sizeof key, "%08u%08u", static_cast<unsigned>(table[static_cast<std::size_t>(b)]),
                      static_cast<unsigned>(b));
        keys.emplace_back(key);
    }
    std::sort(keys.begin(), keys.end());
    TReverseIndex index{};
    for (std::size_t i = 0; i < 256; ++i) {
        // The base is given as 10 because the digits start with zeros, which base 0 would take for
        // octal.
        index[i].CodePoint = static_cast<std::uint16_t>(std::strtoul(keys[i].substr(0, 8).c_str(), nullptr, 10));
        index[i].Byte = static_cast<std::uint8_t>(std::strtoul(keys[i].substr(8).c_str(), nullptr, 10));
    }
    return index;
}

TEST_P(SingleByteKeyTest, ReverseIndexIsInCodePointThenByteOrder) {
    const SingleByteKey& c = GetParam();
    const TReverseIndex expected = IndexFromTextKeys(*c.Table);
    // Made directly and not through the registry, because ReverseIndex is asked of a T8bitWriter
    // while NewCharWriter hands out a TCharWriter.
    T8bitWriter writer("probe", *c.Table);
    for (std::size_t i = 0; i < 256; ++i) {
        ASSERT_EQ(writer.ReverseIndex()[i].CodePoint, expected[i].CodePoint) << "entry " << i;
        ASSERT_EQ(writer.ReverseIndex()[i].Byte, expected[i].Byte) << "entry " << i;
    }
}

TEST(ReverseIndex, Cp1250StartsWithItsSixBytesOfCodePointZero) {
    T8bitWriter writer("cp-1250", Cp1250Table);
    std::string bytes;
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(writer.ReverseIndex()[i].CodePoint, 0) << "entry " << i;
        bytes += static_cast<char>(writer.ReverseIndex()[i].Byte);
    }
    EXPECT_EQ(Hex(bytes), "00 81 83 88 90 98");
    // Together with the loop this fixes the number at exactly six.
    EXPECT_NE(writer.ReverseIndex()[6].CodePoint, 0);
}

// Where several bytes share a code point the first probe that meets one of
// them wins, whatever its byte: a table recomputed here with the code point
// 0x41 at the bytes 0x41 to 0x48 (eight entries at places 65 to 72 of the
// index) is found at place 71, byte 0x47, by the fifth probe (127, 63, 95,
// 79, 71).
TEST(ReverseIndex, ProbeOrderDecidesBetweenSharedCodePoints) {
    // Starts with zeros, and the next loop begins at 1, so byte 0 keeps code point 0 and every
    // other byte stands for itself until the shared range is set. Place i of the index is then
    // byte i, also within the range 41 to 48, whose equal code points are ordered by byte.
    TCodeTable table{};
    for (int b = 1; b < 256; ++b) table[static_cast<std::size_t>(b)] = static_cast<std::uint16_t>(b);
    for (int b = 0x41; b <= 0x48; ++b) table[static_cast<std::size_t>(b)] = 0x41;
    T8bitWriter writer("made-up", table);
    // The writer takes the stream over through the true below. The plain pointer stays usable for
    // reading the contents as long as the writer lives.
    auto* stream = new TMemoryStream();
    writer.AttachStream(stream, true);
    writer.WriteChar(u'A');
    // The search narrows 0 to 255 as follows: place 127 is too high, 63 too low, 95 and 79 too
    // high, and 71 holds 0x41. Another way of rounding or halving would end on another of the
    // eight bytes.
    EXPECT_EQ(Hex(testing_support::ContentsOf(*stream)), "47");
}

}  // namespace
}  // namespace wrenfold
