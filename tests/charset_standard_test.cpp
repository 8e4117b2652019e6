// The standard charsets: each codec's refusals (kind and offset) and round
// trips, as literal bytes and code units; the objects in the framework's
// streams; their look-up beside the registry's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "charset/bulk.h"
#include "charset/charsets.h"
#include "charset/registry.h"
#include "charset/standard.h"
#include "charset_test_support.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::Bytes;
using testing_support::Hex;
using testing_support::HexUnits;

// What a standard reader makes of the bytes, asking AtEnd before every
// ReadChar and going on after a refusal: units as "U+0041", a refusal as
// "!OFFSET:KIND" where OFFSET is where the refused bytes begin, and the
// bytes it took are skipped.
std::string StandardTranscript(const std::string& charset, const std::string& bytes) {
    std::unique_ptr<TCharReader> reader = NewStandardReader(charset);
    if (reader == nullptr) return "no reader";
    auto* stream = testing_support::NewStreamOf(bytes);
    reader->AttachStream(stream, true);
    std::string out;
    int guard = 0;
    while (!reader->AtEnd() && ++guard < 1000) {
        const std::int32_t before = stream->Position();
        if (!out.empty()) out += ' ';
        try {
            out += HexUnits(std::u16string(1, reader->ReadChar()));
        } catch (const EMalformed& e) {
            out += "!" + std::to_string(before) + ":" + MalformedMessage(e.Kind());
            EXPECT_EQ(e.Message(), MalformedMessage(e.Kind()));
        }
    }
    return out;
}

struct ReadCase {
    const char* Name;
    const char* Charset;
    std::string Bytes;
    const char* Expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.Charset << " " << Hex(c.Bytes); }

class StandardRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StandardRead, UnitsAndRefusals) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(StandardTranscript(c.Charset, c.Bytes), c.Expected) << c.Charset << " bytes " << Hex(c.Bytes);
}

const char* const kBadCont = "invalid continuation byte";

// clang-format off
const ReadCase kReadCases[] = {
    // UTF-8: RFC 3629's well-formed forms.
    {"Utf8Ascii", "utf-8", Bytes("a\0z"), "U+0061 U+0000 U+007A"},
    {"Utf8TwoThree", "utf-8", "\xC3\xA9\xE2\x82\xAC", "U+00E9 U+20AC"},
    {"Utf8Edges", "utf-8", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", "U+0080 U+07FF U+0800 U+FFFF"},
    {"Utf8FourBytesArePairs", "utf-8", "\xF0\x9F\x98\x8A\xF4\x8F\xBF\xBF", "U+D83D U+DE0A U+DBFF U+DFFF"},
    {"Utf8LowestFour", "utf-8", "\xF0\x90\x80\x80", "U+D800 U+DC00"},
    {"Utf8SurrogateNeighbours", "utf-8", "\xED\x9F\xBF\xEE\x80\x80", "U+D7FF U+E000"},
    // UTF-8 refusals, one per maximal subpart.
    {"Utf8BadContinuation", "utf-8", "ab\xC3z", "U+0061 U+0062 !2:invalid continuation byte U+007A"},
    {"Utf8BadThird", "utf-8", "\xE2\x82z", "!0:invalid continuation byte U+007A"},
    {"Utf8BadFourth", "utf-8", "\xF0\x9F\x98z", "!0:invalid continuation byte U+007A"},
    {"Utf8LeadAfterLead", "utf-8", "\xC3\xC3\xA9", "!0:invalid continuation byte U+00E9"},
    {"Utf8Stray", "utf-8", "\x80\xBF", "!0:continuation byte without a lead byte !1:continuation byte without a lead byte"},
    {"Utf8OverlongTwo", "utf-8", "\xC0\xAF", "!0:overlong form !1:continuation byte without a lead byte"},
    {"Utf8OverlongC1", "utf-8", "\xC1\xBF", "!0:overlong form !1:continuation byte without a lead byte"},
    {"Utf8OverlongThree", "utf-8", "\xE0\x9F\xBF",
     "!0:overlong form !1:continuation byte without a lead byte !2:continuation byte without a lead byte"},
    {"Utf8OverlongFour", "utf-8", "\xF0\x8F\xBF\xBF",
     "!0:overlong form !1:continuation byte without a lead byte !2:continuation byte without a lead byte "
     "!3:continuation byte without a lead byte"},
    {"Utf8EncodedSurrogate", "utf-8", "\xED\xA0\x80",
     "!0:encoded surrogate !1:continuation byte without a lead byte !2:continuation byte without a lead byte"},
    {"Utf8AboveMax", "utf-8", "\xF4\x90\x80\x80z",
     "!0:value above U+10FFFF !1:continuation byte without a lead byte !2:continuation byte without a lead byte "
     "!3:continuation byte without a lead byte U+007A"},
    {"Utf8F5", "utf-8", "\xF5\x80", "!0:value above U+10FFFF !1:continuation byte without a lead byte"},
    {"Utf8F8", "utf-8", "\xF8z\xFF", "!0:byte that begins no sequence U+007A !2:byte that begins no sequence"},
    {"Utf8CutTwo", "utf-8", "a\xC3", "U+0061 !1:cut short by the end of the input"},
    {"Utf8CutFour", "utf-8", "a\xF0\x9F\x98", "U+0061 !1:cut short by the end of the input"},
    // UTF-16.
    {"Utf16LePair", "utf-16le", Bytes("A\0\x3D\xD8\x0A\xDE"), "U+0041 U+D83D U+DE0A"},
    {"Utf16BePair", "utf-16be", Bytes("\0A\xD8\x3D\xDE\x0A"), "U+0041 U+D83D U+DE0A"},
    {"Utf16LeKeepsMark", "utf-16le", Bytes("\xFF\xFE" "A\0"), "U+FEFF U+0041"},
    {"Utf16LeLoneHigh", "utf-16le", Bytes("\x3D\xD8" "A\0"), "!0:unpaired surrogate U+0041"},
    {"Utf16LeLoneLow", "utf-16le", Bytes("\x0A\xDE" "A\0"), "!0:unpaired surrogate U+0041"},
    {"Utf16LeHighAtEnd", "utf-16le", Bytes("A\0\x3D\xD8"), "U+0041 !2:unpaired surrogate"},
    {"Utf16LeOddByte", "utf-16le", Bytes("A\0B"), "U+0041 !2:cut short by the end of the input"},
    {"WidestringIsUtf16Le", "widestring", Bytes("\x3D\xD8\x3D\xD8\x0A\xDE"), "!0:unpaired surrogate U+D83D U+DE0A"},
    {"Utf16NoMarkIsBig", "utf-16", Bytes("\0A\0B"), "U+0041 U+0042"},
    {"Utf16BigMark", "utf-16", Bytes("\xFE\xFF\0A"), "U+0041"},
    {"Utf16LittleMark", "utf-16", Bytes("\xFF\xFE" "A\0\xFF\xFE"), "U+0041 U+FEFF"},
    {"Utf16MarkAlone", "utf-16", Bytes("\xFF\xFE"), ""},
    // UTF-7: RFC 2152's examples, and what it forbids.
    {"Utf7Mom", "utf-7", "Hi Mom -+Jjo--!", "U+0048 U+0069 U+0020 U+004D U+006F U+006D U+0020 U+002D U+263A U+002D U+0021"},
    {"Utf7Rfc", "utf-7", "A+ImIDkQ.", "U+0041 U+2262 U+0391 U+002E"},
    {"Utf7Plus", "utf-7", "+-+AOk-", "U+002B U+00E9"},
    {"Utf7EndsAtEnd", "utf-7", "+AOk", "U+00E9"},
    {"Utf7KeepsNul", "utf-7", Bytes("a+AAA-b\0"), "U+0061 U+0000 U+0062 U+0000"},
    {"Utf7Pair", "utf-7", "+2D3eCg-", "U+D83D U+DE0A"},
    {"Utf7EightBit", "utf-7", "a\xE9" "b", "U+0061 !1:8-bit byte U+0062"},
    {"Utf7EmptyRun", "utf-7", "+!", "!0:'+' followed by neither base64 nor '-' U+0021"},
    {"Utf7PlusAtEnd", "utf-7", "a+", "U+0061 !1:'+' followed by neither base64 nor '-'"},
    {"Utf7SixBitsLeft", "utf-7", "+AOkA-x", "U+00E9 !4:base64 run ends with bits left over U+0078"},
    // Exactly six bits left, all zero: as many as a whole character, so
    // never the padding of a run.
    {"Utf7ExactlySixZeroBits", "utf-7", "+A-x", "!0:base64 run ends with bits left over U+0078"},
    {"Utf7ExactlySixZeroBitsAfterUnits", "utf-7", "+AAAAAAAAA.",
     "U+0000 U+0000 U+0000 !9:base64 run ends with bits left over U+002E"},
    {"Utf7NonZeroBits", "utf-7", "+AOl.", "U+00E9 !4:base64 run ends with bits left over U+002E"},
    {"Utf7NonZeroBitsAtEnd", "utf-7", "+AOl", "U+00E9 !4:base64 run ends with bits left over"},
    {"Utf7TenZeroBits", "utf-7", "+AGEAYQA-", "U+0061 U+0061 !7:base64 run ends with bits left over"},
    {"Utf7LoneHigh", "utf-7", "+2D0-a", "!0:unpaired surrogate U+0061"},
    {"Utf7HighThenLetter", "utf-7", "+2D0AYQ-", "!0:unpaired surrogate U+0061"},
    {"Utf7LoneLow", "utf-7", "+3go-", "!0:unpaired surrogate"},
    // Single-byte charsets by their standards.
    {"Latin1Nul", "iso-8859-1", Bytes("\0\xE9\xFF"), "U+0000 U+00E9 U+00FF"},
    {"EmptyKeyIsLatin1", "", Bytes("\0\x80"), "U+0000 U+0080"},
    {"AsciiRefusesHigh", "us-ascii", "a\x80\xE9z", "U+0061 !1: !2: U+007A"},
    {"Cp1250Holes", "windows-1250", "\x80\x81\x83\x88\x90\x98\x9A", "U+20AC !1: !2: !3: !4: !5: U+0161"},
    {"Iso8859_3Holes", "iso-8859-3", "\xA5\xA1", "!0: U+0126"},
    {"Iso8859_7Of2003", "iso-8859-7", "\xA4\xA5\xAA\xAE\xA1", "U+20AC U+20AF U+037A !3: U+2018"},
    {"Iso8859_8Holes", "iso-8859-8", "\xAA\xD7\xDF", "U+00D7 !1: U+2017"},
    {"Iso8859_11Hole", "iso-8859-11", "\xA1\xDB", "U+0E01 !1:"},
    {"Iso8859_6Hole", "iso-8859-6", "\xAC\xA1", "U+060C !1:"},
    // The WHATWG indexes where the peers read otherwise: the Standard's
    // windows-1250 reads the holes as C1 controls, KOI8-U has KOI8-RU's
    // letters at 0xAE and 0xBE, windows-1255 has U+05BA.
    {"WebCp1250Holes", "x-cp1250", "\x80\x81\x83\x88\x90\x98\x9A", "U+20AC U+0081 U+0083 U+0088 U+0090 U+0098 U+0161"},
    {"Windows1252", "windows-1252", "\x80\x81\x9F\xFF", "U+20AC U+0081 U+0178 U+00FF"},
    {"Koi8UShortU", "koi8-u", "\xAE\xBE\xA4", "U+045E U+040E U+0454"},
    {"Windows1255Meteg", "windows-1255", "\xCA\xD9\xFF", "U+05BA !1: !2:"},
    {"Windows874Holes", "windows-874", "\x80\x81\xDB\xFF", "U+20AC U+0081 !2: !3:"},
    {"Windows1253Hole", "windows-1253", "\xA2\xAA", "U+0386 !1:"},
    {"MacintoshApple", "macintosh", "\xC6\xF0\xDB", "U+2206 U+F8FF U+20AC"},
    {"XMacCyrillicEuro", "x-mac-cyrillic", "\xA2\xFF", "U+0490 U+20AC"},
    {"XUserDefined", "x-user-defined", Bytes("\0\x7F\x80\xFF"), "U+0000 U+007F U+F780 U+F7FF"},
    {"Iso8859_8IsIso8859_8", "iso-8859-8-i", "\xAA\xA1\xE0", "U+00D7 !1: U+05D0"},
    {"Tis620NoNbsp", "tis-620", "\xA0\xA1\x80", "!0: U+0E01 !2:"},
    {"Ibm437", "ibm437", "\x80\xE6\xFF\x1A", "U+00C7 U+00B5 U+00A0 U+001A"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, StandardRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct WriteCase {
    const char* Name;
    const char* Charset;
    std::u16string Units;
    bool CharRefs;
    std::string Expected;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.Charset << " " << HexUnits(c.Units); }

class StandardWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(StandardWrite, Bytes) {
    const WriteCase& c = GetParam();
    std::unique_ptr<TCharWriter> writer = NewStandardWriter(c.Charset);
    ASSERT_NE(writer, nullptr);
    writer->SetUseCharRefs(c.CharRefs);
    EXPECT_EQ(Hex(testing_support::WriteAll(*writer, c.Units)), Hex(c.Expected)) << HexUnits(c.Units);
}

// clang-format off
const WriteCase kWriteCases[] = {
    {"Utf8Forms", "utf-8", u"a\u00E9\u20AC\uFFFF", false, "a\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBF"},
    {"Utf8PairIsFourBytes", "utf-8", u"\U0001F60A\U0010FFFF", false, "\xF0\x9F\x98\x8A\xF4\x8F\xBF\xBF"},
    {"Utf8Nul", "utf-8", std::u16string(1, u'\0'), false, Bytes("\0")},
    {"Utf8LoneHighBecomesReplacement", "utf-8", u"\xD83D" u"a", false, "\xEF\xBF\xBD" "a"},
    {"Utf8LoneHighAtEnd", "utf-8", u"a\xD83D", false, "a\xEF\xBF\xBD"},
    {"Utf8LoneLowBecomesReplacement", "utf-8", u"\xDE0A" u"a", false, "\xEF\xBF\xBD" "a"},
    {"Utf8LoneHalvesAsRefs", "utf-8", u"\xDE0A\xD83D" u"a", true, "&#xDE0A;&#xD83D;a"},
    {"Utf16LePair", "utf-16le", u"A\U0001F60A", false, Bytes("A\0\x3D\xD8\x0A\xDE")},
    {"Utf16BePair", "utf-16be", u"A\U0001F60A", false, Bytes("\0A\xD8\x3D\xDE\x0A")},
    {"Utf16WritesLittleEndianMark", "utf-16", u"AB\U0001F60A", false, Bytes("\xFF\xFE" "A\0B\0\x3D\xD8\x0A\xDE")},
    {"Utf16NothingNoMark", "utf-16", u"", false, ""},
    {"Utf7FewestCharacters", "utf-7", u"\u00E9", false, "+AOk-"},
    {"Utf7DashOnlyWhereNeeded", "utf-7", u"\u00E9.\u00E9-\u00E9a\u00E9 ", false, "+AOk.+AOk--+AOk-a+AOk "},
    {"Utf7LastRunClosed", "utf-7", u"a\u00E9\u20AC", false, "a+AOkgrA-"},
    {"Utf7PlusInAndOutOfRuns", "utf-7", u"a+\u00E9+\u00E9", false, "a+-+AOkAKwDp-"},
    {"Utf7OptionalDirectInBase64", "utf-7", u"!~\\", false, "+ACEAfgBc-"},
    {"Utf7Nul", "utf-7", std::u16string(u"a\0b", 3), false, "a+AAA-b"},
    {"Utf7Pair", "utf-7", u"\U0001F60A", false, "+2D3eCg-"},
    {"Utf7Rfc", "utf-7", u"A\u2262\u0391.", false, "A+ImIDkQ."},
    {"Latin1Nul", "iso-8859-1", std::u16string(u"\0\u00FF", 2), false, Bytes("\0\xFF")},
    {"AsciiDropsHigh", "us-ascii", u"a\u00E9z", false, "az"},
    {"AsciiRefs", "us-ascii", u"a\u00E9z", true, "a&#x00E9;z"},
    {"PairIsOneRef", "iso-8859-1", u"\U0001F60A!", true, "&#x1F60A;!"},
    {"SixDigitRef", "iso-8859-1", u"\U0010FFFD", true, "&#x10FFFD;"},
    {"Iso8859_7Euro", "iso-8859-7", u"\u20AC\u2018", false, "\xA4\xA1"},
    {"Iso8859_8Times", "iso-8859-8", u"\u00D7", false, "\xAA"},
    {"Cp1250Euro", "cp-1250", std::u16string(u"\u20AC\0", 2), false, Bytes("\x80\0")},
    {"WebCp1250C1", "x-cp1250", u"\u0081\u20AC", false, "\x81\x80"},
    {"Cp1250NoC1", "windows-1250", u"a\u0081b", false, "ab"},
    {"XUserDefined", "x-user-defined", u"a\uF780\uF7FF\u00E9", false, "a\x80\xFF"},
    {"Koi8UShortU", "koi8-u", u"\u045E\u255D", false, "\xAE"},
    {"Windows1252Refs", "windows-1252", u"\u20AC\u0100", true, "\x80&#x0100;"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, StandardWrite, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(StandardWriter, CanEncodeSurrogatesOnlyAsPairs) {
    std::unique_ptr<TCharWriter> utf8 = NewStandardWriter("UTF-8");
    ASSERT_NE(utf8, nullptr);
    EXPECT_FALSE(utf8->CanEncode(0xDC00));
    EXPECT_TRUE(utf8->CanEncode(0xD800));
    utf8->WriteChar(0xD800);
    EXPECT_TRUE(utf8->CanEncode(0xDC00));
    std::unique_ptr<TCharWriter> latin1 = NewStandardWriter("iso-8859-1");
    EXPECT_FALSE(latin1->CanEncode(0xD800));
    EXPECT_TRUE(latin1->CanEncode(0x00));
    EXPECT_FALSE(latin1->CanEncode(0x100));
    EXPECT_FALSE(NewStandardWriter("us-ascii")->CanEncode(0x80));
    EXPECT_FALSE(NewStandardWriter("us-ascii")->CanEncode(0xFFFF));
}

// Every byte of every standard single-byte table written back: the same
// byte, and every unit that no byte reads as is refused.
TEST(StandardSingleByte, EveryByteRoundTrips) {
    for (const TCharsetRow& row : StandardCharsets()) {
        const std::string_view key = row.Key;
        std::unique_ptr<TCharReader> reader = NewStandardReader(key);
        std::unique_ptr<TCharWriter> writer = NewStandardWriter(key);
        ASSERT_NE(reader, nullptr) << key;
        ASSERT_NE(writer, nullptr) << key;
        if (row.Kind != TRowKind::Table) continue;
        std::vector<bool> read(0x10000, false);
        for (int byte = 0; byte < 256; ++byte) {
            const std::string in(1, static_cast<char>(byte));
            const std::string t = StandardTranscript(std::string(key), in);
            if (t.starts_with("!")) continue;
            const auto unit = static_cast<char16_t>(std::stoul(t.substr(2), nullptr, 16));
            read[unit] = true;
            std::unique_ptr<TCharWriter> w = NewStandardWriter(key);
            EXPECT_EQ(Hex(testing_support::WriteAll(*w, std::u16string(1, unit))), Hex(in)) << key;
        }
        for (std::size_t unit = 0; unit < read.size(); ++unit) {
            if (!read[unit]) {
                ASSERT_FALSE(writer->CanEncode(static_cast<char16_t>(unit))) << key << " " << unit;
            }
        }
    }
}

TEST(StandardLookup, KeysBesideTheRegistry) {
    // Every registry key has a standard twin; the registry is unchanged.
    ASSERT_NE(CharReaders, nullptr);
    EXPECT_EQ(CharReaders->Count(), 22);
    for (std::int32_t i = 0; i < CharReaders->Count(); ++i) {
        EXPECT_NE(NewStandardReader(CharReaders->Strings(i)), nullptr) << CharReaders->Strings(i);
    }
    EXPECT_EQ(CharReaders->IndexOf("utf-16le"), -1);
    EXPECT_NE(NewStandardReader("UTF-16LE"), nullptr);
    EXPECT_NE(NewStandardWriter("Utf-16"), nullptr);
    EXPECT_EQ(NewStandardReader("utf16"), nullptr);
    EXPECT_EQ(NewStandardWriter("no-such-charset"), nullptr);
    EXPECT_EQ(NewStandardReader("UTF-8")->Name(), "utf-8");
    // A clone is a working object of the same charset.
    std::unique_ptr<TCharWriter> clone = NewStandardWriter("iso-8859-7")->CloneWriter();
    EXPECT_EQ(clone->Name(), "iso-8859-7");
    EXPECT_EQ(Hex(testing_support::WriteAll(*clone, u"\u20AC")), Hex("\xA4"));
}

TEST(StandardBulk, FamilyChoosesTheCodecs) {
    const std::string in = "ab\xC3z\xF0\x9F\x98\x8A";
    TBulkOptions standard;
    standard.Family = TCharsetFamily::Standard;
    standard.KeepGoing = true;
    const TBulkResult s = ConvertBuffer("utf-8", "utf-16le", in, standard);
    ASSERT_TRUE(s.Known);
    EXPECT_EQ(Hex(s.Output), Hex(Bytes("a\0b\0z\0\x3D\xD8\x0A\xDE")));
    ASSERT_EQ(s.Failures.size(), 1u);
    EXPECT_EQ(s.Failures[0].Offset, 2);
    EXPECT_EQ(FailureText(s.Failures[0], "utf-8"), "invalid continuation byte");
    // The system's codecs read the same bytes as the registry says.
    TBulkOptions system;
    system.KeepGoing = true;
    const TBulkResult y = ConvertBuffer("utf-8", "widestring", in, system);
    EXPECT_EQ(Hex(y.Output.substr(0, 6)), Hex(Bytes("a\0b\0\xFA\0")));
    // utf-16le is a standard key only.
    EXPECT_THROW(ConvertBuffer("utf-16le", "utf-8", "", system), Exception);
    EXPECT_TRUE(ConvertBuffer("utf-16le", "utf-8", "", standard).Known);
}

TEST(StandardBulk, PairReportedAsOneCodePoint) {
    TBulkOptions options;
    options.Family = TCharsetFamily::Standard;
    options.KeepGoing = true;
    const TBulkResult r = ConvertBuffer("utf-8", "iso-8859-1", "a\xF0\x9F\x98\x8A\xC3\xA9", options);
    EXPECT_EQ(Hex(r.Output), Hex("a\xE9"));
    ASSERT_EQ(r.Failures.size(), 1u);
    EXPECT_EQ(r.Failures[0].Offset, 1);
    EXPECT_EQ(FailureText(r.Failures[0], "utf-8"), "cannot encode U+1F60A");
    options.UseCharRefs = true;
    EXPECT_EQ(ConvertBuffer("utf-8", "us-ascii", "\xF0\x9F\x98\x8A\xC3\xA9", options).Output, "&#x1F60A;&#x00E9;");
    // A standard single-byte refusal is worded as the system's.
    const TBulkResult a =
        ConvertBuffer("us-ascii", "utf-8", "a\x80", TBulkOptions{false, true, TCharsetFamily::Standard});
    ASSERT_EQ(a.Failures.size(), 1u);
    EXPECT_EQ(FailureText(a.Failures[0], "us-ascii"), "byte 0x80 has no character in us-ascii");
}

}  // namespace
}  // namespace wrenfold

namespace wrenfold {
namespace {

// The whole input at once, and in pieces of every small size with little
// output room: the same bytes, failures and offsets.
struct PiecesCase {
    const char* Name;
    const char* From;
    const char* To;
    std::string Input;
};

void PrintTo(const PiecesCase& c, std::ostream* os) { *os << c.From << " " << Hex(c.Input); }

std::string ConvertInPieces(const PiecesCase& c, std::size_t piece, std::size_t room) {
    std::unique_ptr<TBulkConverter> converter = TBulkConverter::Create(c.From, c.To, TCharsetFamily::Standard);
    std::string out;
    std::vector<std::uint8_t> buffer(room);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.Input.data());
    std::size_t at = 0;
    bool last = false;
    while (!last) {
        const std::size_t n = std::min(piece, c.Input.size() - at);
        last = at + n == c.Input.size();
        std::span<const std::uint8_t> rest(bytes + at, n);
        at += n;
        for (;;) {
            const TBulkStep step = converter->Convert(rest, buffer, last);
            out.append(reinterpret_cast<const char*>(buffer.data()), step.Produced);
            rest = rest.subspan(step.Consumed);
            if (step.Status == TBulkStatus::Failed) {
                out += "[" + std::to_string(converter->Failure().Offset) + ":" +
                       FailureText(converter->Failure(), c.From) + "]";
                continue;
            }
            if (step.Status == TBulkStatus::Done) break;
        }
    }
    out.append(reinterpret_cast<const char*>(buffer.data()), converter->Flush(buffer));
    return out;
}

class StandardPieces : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(StandardPieces, SameAsWhole) {
    const PiecesCase& c = GetParam();
    const std::string whole = ConvertInPieces(c, c.Input.size() + 1, 4096);
    EXPECT_NE(whole.find('['), std::string::npos) << "the case should hold a failure";
    for (std::size_t piece = 1; piece <= 7; ++piece) {
        EXPECT_EQ(Hex(ConvertInPieces(c, piece, TBulkConverter::kMinOutput)), Hex(whole)) << "pieces of " << piece;
    }
}

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// clang-format off
const PiecesCase kPiecesCases[] = {
    {"Utf8", "utf-8", "utf-16le", Repeated("ab\xC3z\xF0\x9F\x98\x8A\xE2\x82\xAC\xED\xA0\x80", 20) + "\xF0\x9F"},
    {"Utf7", "utf-7", "utf-8", Repeated("a+AAA-.\xE9.+AOkA-.+AOl-.+2D3eCg-x+ZeVnLIqe", 20)},
    {"Utf16", "utf-16", "utf-8", Repeated(Bytes("\xFF\xFE" "A\0\x3D\xD8\x0A\xDE\x3D\xD8" "B\0"), 20) + "C"},
    {"SingleByte", "us-ascii", "utf-7", Repeated("caf\xE9 +ok ", 30)},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, StandardPieces, ::testing::ValuesIn(kPiecesCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace wrenfold

namespace wrenfold {
namespace {

// Through ConvertStream, blocks at a time, past the point where the bytes
// already read are let go: offsets still count from the input's start.
TEST(StandardStream, OffsetsAfterMegabytes) {
    std::string in;
    for (int i = 0; i < 3 * 1024 * 1024 / 2; ++i) in += "\xC3\xA9";
    const std::size_t bad = in.size();
    in += "\xC3z";
    TMemoryStream input;
    input.Write(in.data(), static_cast<std::int32_t>(in.size()));
    input.SetPosition(0);
    TMemoryStream output;
    std::unique_ptr<TBulkConverter> converter = TBulkConverter::Create("utf-8", "utf-16le", TCharsetFamily::Standard);
    std::vector<std::int64_t> offsets;
    EXPECT_TRUE(converter->ConvertStream(input, output, [&](const TConversionFailure& f) {
        offsets.push_back(f.Offset);
        return true;
    }));
    EXPECT_EQ(offsets, std::vector<std::int64_t>{static_cast<std::int64_t>(bad)});
    EXPECT_EQ(output.Size(), static_cast<std::int32_t>(bad + 2));
    EXPECT_EQ(output.Data()[bad - 2], 0xE9);
    EXPECT_EQ(output.Data()[bad], 'z');
}

}  // namespace
}  // namespace wrenfold
