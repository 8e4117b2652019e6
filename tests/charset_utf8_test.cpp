// The UTF-8 and widestring codecs: the lead-byte table, the readers'
// units, messages and stream positions, input cut short at every place of
// a sequence, and the writers' bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/stream.h"
#include "charset/decode_step.h"
#include "charset/utf8.h"
#include "charset/utf8_steps.h"
#include "charset/widestring.h"
#include "charset/widestring_steps.h"
#include "charset_test_support.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::Bytes;
using testing_support::Hex;
using testing_support::Transcript;
using testing_support::WriteAll;

// --- Utf8LeadClass ------------------------------------------------------------

TEST(Utf8LeadClassTable, HoldsTheSequenceLengthOfEveryLeadByte) {
    // A Length of 0 marks a byte that cannot begin a sequence: the continuation bytes 0x80 to
    // 0xBF, and 0xFE and 0xFF. The table still holds 4, 5 and 6 for 0xF0 to 0xFD although the
    // reader cases below reject those leads; the two groups fail with different messages.
    struct Range {
        int First;
        int Last;
        int Length;
    };
    const Range ranges[] = {{0x00, 0x7F, 1}, {0x80, 0xBF, 0}, {0xC0, 0xDF, 2}, {0xE0, 0xEF, 3},
                            {0xF0, 0xF7, 4}, {0xF8, 0xFB, 5}, {0xFC, 0xFD, 6}, {0xFE, 0xFF, 0}};
    // Counts the entries compared, so that a range mistyped too short or too long shows up: 128 +
    // 64 + 32 + 16 + 8 + 4 + 2 + 2 = 256.
    int covered = 0;
    for (const Range& r : ranges) {
        for (int b = r.First; b <= r.Last; ++b, ++covered) {
            EXPECT_EQ(Utf8LeadClass[static_cast<std::size_t>(b)], r.Length) << "byte " << b;
        }
    }
    EXPECT_EQ(covered, 256);
}

// --- Readers --------------------------------------------------------------------

enum class Codec { Utf8, Widestring };

// Whatever is not Utf8 gets the widestring reader, so a new enumerator needs its own branch here
// and in NewWriter, or its cases would silently test the wrong codec.
std::unique_ptr<TCharReader> NewReader(Codec codec) {
    if (codec == Codec::Utf8) return std::make_unique<TUTF8Reader>();
    return std::make_unique<TWidestringReader>();
}

std::unique_ptr<TCharWriter> NewWriter(Codec codec) {
    if (codec == Codec::Utf8) return std::make_unique<TUTF8Writer>();
    return std::make_unique<TWidestringWriter>();
}

// One input and what reading it to the end must give. Expected lists the results in order,
// separated by blanks: "U+0041" for a unit, "!1-3:message" for a read that failed and moved the
// stream from position 1 to 3. Name is a std::string because CutShortCases builds its names at run
// time.
struct ReadCase {
    std::string Name;
    Codec Of;
    std::string Input;
    std::string Expected;  // the transcript
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of ReadCase. The input is shown in hex because many of the bytes are not
// printable.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.Name << (c.Of == Codec::Utf8 ? " (utf-8): " : " (widestring): ") << Hex(c.Input);
}

class CodecRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CodecRead, GivesTheTranscript) {
    const ReadCase& c = GetParam();
    const std::unique_ptr<TCharReader> reader = NewReader(c.Of);
    EXPECT_EQ(Transcript(*reader, c.Input), c.Expected) << Hex(c.Input);
}

// GoogleTest requires these names to be unique within one instantiation and to consist of letters,
// digits and underscores only.
std::string CaseName(const ::testing::TestParamInfo<ReadCase>& info) { return info.param.Name; }

// The message for a byte whose length in the lead table is 0. The byte follows as two upper-case
// hex digits, so 0xAB ends the text with "#xAB".
const char kLead[] = "Illegar UTF-8 character beginning with #x";

// An overlong form fails only after its whole sequence is consumed: C1 BF gives 1 << 6 | 0x3F =
// 0x7F, below 0x80, and the failure spans 0-2. Continuation bytes are merely masked, so C3 41
// gives 3 << 6 | 0x01 = U+00C1. Literals are split before a following "A" or "b" because a hex
// escape would take that letter as another digit. Inputs holding a NUL go through Bytes, since a
// plain literal turned into a std::string ends at its first NUL.
INSTANTIATE_TEST_SUITE_P(
    Utf8, CodecRead,
    ::testing::Values(ReadCase{"NulIsACharacter", Codec::Utf8, Bytes("\0"), "U+0000"},
                      ReadCase{"Mixed", Codec::Utf8, "a\xC3\xA9\xE2\x82\xAC", "U+0061 U+00E9 U+20AC"},
                      ReadCase{"TwoBytes", Codec::Utf8, "\xC3\xA9", "U+00E9"},
                      ReadCase{"HighBitsOfContinuationIgnored", Codec::Utf8, "\xC3\x41", "U+00C1"},
                      ReadCase{"OverlongC080", Codec::Utf8, "\xC0\x80", "!0-2:Illegal character"},
                      ReadCase{"OverlongC1BF", Codec::Utf8, "\xC1\xBF", "!0-2:Illegal character"},
                      ReadCase{"SmallestTwoBytes", Codec::Utf8, "\xC2\x80", "U+0080"},
                      ReadCase{"OverlongE09FBF", Codec::Utf8, "\xE0\x9F\xBF", "!0-3:Illegal character"},
                      ReadCase{"SmallestThreeBytes", Codec::Utf8, "\xE0\xA0\x80", "U+0800"},
                      ReadCase{"LargestThreeBytes", Codec::Utf8, "\xEF\xBF\xBF", "U+FFFF"},
                      ReadCase{"SurrogateHalf", Codec::Utf8, "\xED\xA0\x80", "U+D800"},
                      ReadCase{"GoesOnBehindAnOverlong", Codec::Utf8,
                               "\xC0\x80"
                               "A",
                               "!0-2:Illegal character U+0041"},
                      // A four-byte lead fails alone; its continuation bytes fail one by one.
                      ReadCase{"FourBytesFailAtTheLead", Codec::Utf8, "\xF0\x9F\x98\x80",
                               std::string("!0-1:Illegal character !1-2:") + kLead + "9F !2-3:" + kLead +
                                   "98 !3-4:" + kLead + "80"},
                      ReadCase{"FiveByteLead", Codec::Utf8,
                               "\xF8"
                               "A",
                               "!0-1:Illegal character U+0041"},
                      ReadCase{"SixByteLead", Codec::Utf8,
                               "\xFD"
                               "A",
                               "!0-1:Illegal character U+0041"},
                      ReadCase{"LeadFE", Codec::Utf8, "\xFE", std::string("!0-1:") + kLead + "FE"},
                      ReadCase{"LeadFF", Codec::Utf8, "\xFF", std::string("!0-1:") + kLead + "FF"},
                      ReadCase{"Lead80", Codec::Utf8, "\x80", std::string("!0-1:") + kLead + "80"},
                      ReadCase{"LeadBF", Codec::Utf8,
                               "a\xBF"
                               "b",
                               std::string("U+0061 !1-2:") + kLead + "BF U+0062"},
                      ReadCase{"LeadAbIsUpperCaseHex", Codec::Utf8, "\xAB", std::string("!0-1:") + kLead + "AB"},
                      // The four-byte lead is rejected before anything is missed.
                      ReadCase{"FourByteLeadAtTheEnd", Codec::Utf8, "\xF0", "!0-1:Illegal character"}),
    CaseName);

// The first byte is the low half: AC 20 gives 0x20AC. Nothing is interpreted beyond that, so FF FE
// is the ordinary unit U+FEFF and surrogates come out one by one in any order. A lone last byte is
// consumed by the read that fails on it.
INSTANTIATE_TEST_SUITE_P(
    Widestring, CodecRead,
    ::testing::Values(ReadCase{"LowByteFirst", Codec::Widestring, Bytes("A\0"), "U+0041"},
                      ReadCase{"Euro", Codec::Widestring, "\xAC\x20", "U+20AC"},
                      ReadCase{"Nul", Codec::Widestring, Bytes("\0\0"), "U+0000"},
                      ReadCase{"SurrogatesUnpaired", Codec::Widestring, Bytes("\x3D\xD8\x00\xDC\x3D\xD8"),
                               "U+D83D U+DC00 U+D83D"},
                      ReadCase{"NoByteOrderMark", Codec::Widestring, "\xFF\xFE", "U+FEFF"},
                      ReadCase{"OddLastByte", Codec::Widestring, Bytes("A\0B"), "U+0041 !2-3:Unexpected end of input"},
                      ReadCase{"SingleByte", Codec::Widestring, "B", "!0-1:Unexpected end of input"}),
    CaseName);

// Input cut short at every place inside a sequence, behind one whole
// unit: the read fails with the bytes it got consumed, instead of making up
// a unit.
std::vector<ReadCase> CutShortCases() {
    // Bytes is one complete sequence of at least two bytes; a one-byte entry would yield no case
    // at all in the loop below.
    struct Sequence {
        const char* Name;
        Codec Of;
        std::string Bytes;
    };
    const Sequence sequences[] = {
        {"C3A9", Codec::Utf8, "\xC3\xA9"},
        {"E282AC", Codec::Utf8, "\xE2\x82\xAC"},
        // Too short to tell whether they would be overlong.
        {"C080", Codec::Utf8, "\xC0\x80"},
        {"E09FBF", Codec::Utf8, "\xE0\x9F\xBF"},
        {"AC20", Codec::Widestring, "\xAC\x20"},
    };
    std::vector<ReadCase> cases;
    for (const Sequence& s : sequences) {
        // The whole unit in front is one byte in UTF-8 and two in widestring. It shows that the
        // failure's range starts where the cut sequence starts, not at the beginning of the
        // stream.
        const std::string whole = s.Of == Codec::Utf8 ? std::string("A") : Bytes("A\0");
        // Stops short of the full size, as the complete sequence would not run into the end. Three
        // bytes give two cases and two bytes give one, seven in all.
        for (std::size_t cut = 1; cut < s.Bytes.size(); ++cut) {
            // For E2 82 AC cut after 2 the input is 41 E2 82 and the transcript "U+0041
            // !1-3:Unexpected end of input"; for the widestring AC 20 cut after 1 it is "U+0041
            // !2-3:" with the same message.
            cases.push_back({std::string(s.Name) + "_cut_after_" + std::to_string(cut), s.Of,
                             whole + s.Bytes.substr(0, cut),
                             "U+0041 !" + std::to_string(whole.size()) + "-" + std::to_string(whole.size() + cut) +
                                 ":Unexpected end of input"});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(CutShort, CodecRead, ::testing::ValuesIn(CutShortCases()), CaseName);

TEST(CodecReadAtEnd, RaisesUnexpectedEndOfInputAndStaysPut) {
    for (const Codec codec : {Codec::Utf8, Codec::Widestring}) {
        const std::unique_ptr<TCharReader> reader = NewReader(codec);
        reader->AttachStream(testing_support::NewStreamOf(""), true);
        try {
            reader->ReadChar();
            // Reached only when ReadChar returns a unit. ADD_FAILURE does not throw, so the
            // position is still checked and the loop goes on to the other codec.
            ADD_FAILURE() << "no exception";
        } catch (const EIllegalChar& e) {
            EXPECT_EQ(e.Message(), "Unexpected end of input");
        }
        // Nothing was there to consume, unlike in the cut-short cases, where the failing read
        // moves the stream to its end.
        EXPECT_EQ(reader->Stream()->Position(), 0);
    }
}

// A stream that reports one byte more than it delivers.
class TOverReportingStream : public TMemoryStream {
public:
    // Buffer and position are left as the base class sets them; only the returned count is wrong.
    // A request for one byte therefore reports two, which a reader that trusted the count could
    // take for a sequence already complete.
    std::int32_t Read(void* buffer, std::int32_t count) override { return TMemoryStream::Read(buffer, count) + 1; }
};

// The count a read reports is not looked at beyond what was asked for: each
// reader still asks for the rest of its sequence and decodes only bytes the
// stream delivered. Units with the stream position after each read.
TEST(CodecReadOverReportingStream, TakesOnlyTheBytesItAskedFor) {
    struct Case {
        const char* Name;
        Codec Of;
        std::string Input;
        std::string Expected;
    };
    // The number behind "@" is the stream position after that read. All inputs end on a whole
    // sequence, because a read cut short by one byte would be reported by this stream as a full
    // one.
    const Case cases[] = {
        {"Utf8Ascii", Codec::Utf8, "AB", "U+0041@1 U+0042@2"},
        {"Utf8TwoBytes", Codec::Utf8,
         "\xC3\xA9"
         "A",
         "U+00E9@2 U+0041@3"},
        {"Utf8ThreeBytes", Codec::Utf8,
         "\xE2\x82\xAC"
         "A",
         "U+20AC@3 U+0041@4"},
        {"Utf8Overlong", Codec::Utf8,
         "\xC0\x80"
         "A",
         "Illegal character@2 U+0041@3"},
        {"Widestring", Codec::Widestring, Bytes("A\0\xAC\x20"), "U+0041@2 U+20AC@4"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<TCharReader> reader = NewReader(c.Of);
        // The raw pointer is kept to ask for the position after each read. It is attached with
        // true and not deleted here, and is used only while the reader exists.
        auto* stream = new TOverReportingStream();
        stream->Write(c.Input.data(), static_cast<std::int32_t>(c.Input.size()));
        stream->SetPosition(0);
        reader->AttachStream(stream, true);
        std::string out;
        char unit[16];
        // The loop ends only if failed reads advance the stream too, as the overlong case does by
        // moving to 2.
        while (!reader->AtEnd()) {
            if (!out.empty()) out += ' ';
            try {
                // If ReadChar throws, it does so before anything is formatted or appended, so a
                // failed read leaves its message alone in the output.
                std::snprintf(unit, sizeof unit, "U+%04X", static_cast<unsigned>(reader->ReadChar()));
                out += unit;
            } catch (const EIllegalChar& e) {
                out += e.Message();
            }
            // Outside the try block, so that the position is recorded after a failure as well as
            // after a unit.
            out += "@" + std::to_string(stream->Position());
        }
        EXPECT_EQ(out, c.Expected) << c.Name << ": " << Hex(c.Input);
    }
}

// The steps tell how many bytes a unit used, also with more bytes at hand.
TEST(DecodeSteps, UseOnlyTheirOwnBytes) {
    // The bytes are C3 A9 E2 82 AC 41. The literal is split because "\xACA" would be read as a
    // single escape.
    const std::string bytes =
        "\xC3\xA9\xE2\x82\xAC"
        "A";
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    TDecodeStep step = DecodeUtf8Unit(p, bytes.size());
    EXPECT_EQ(step.Error, TDecodeError::None);
    EXPECT_EQ(step.Unit, 0x00E9);
    EXPECT_EQ(step.Used, 2);
    // The offset 2 is what the previous step reported as Used; a caller moves through a buffer in
    // this way.
    step = DecodeUtf8Unit(p + 2, bytes.size() - 2);
    EXPECT_EQ(step.Unit, 0x20AC);
    EXPECT_EQ(step.Used, 3);
    // The same first two bytes read as a widestring unit: C3 is the low half and A9 the high half,
    // hence 0xA9C3.
    step = DecodeWidestring(p, bytes.size());
    EXPECT_EQ(step.Unit, 0xA9C3);
    EXPECT_EQ(step.Used, 2);
    // Starts in the middle of a sequence, at the continuation byte A9. Used is 1 even on this
    // error, so that a caller can step over the byte.
    step = DecodeUtf8Unit(p + 1, bytes.size() - 1);
    EXPECT_EQ(step.Error, TDecodeError::IllegalUtf8Lead);
    EXPECT_EQ(step.Used, 1);
    // The message is built from the step alone, so the step has to carry the rejected byte as well
    // as the error.
    EXPECT_EQ(DecodeErrorMessage(step), std::string(kLead) + "A9");
}

// --- Writers --------------------------------------------------------------------

struct WriteCase {
    // Units are UTF-16 code units, not characters, so a lone surrogate half is a valid input here.
    const char* Name;
    Codec Of;
    std::u16string Units;
    std::string Expected;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.Name << (c.Of == Codec::Utf8 ? " (utf-8): " : " (widestring): ") << testing_support::HexUnits(c.Units);
}

class CodecWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(CodecWrite, GivesTheBytes) {
    const WriteCase& c = GetParam();
    const std::unique_ptr<TCharWriter> writer = NewWriter(c.Of);
    // Both sides are turned into hex so that a mismatch prints readably, NULs and high bytes
    // included.
    EXPECT_EQ(Hex(WriteAll(*writer, c.Units)), Hex(c.Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodecWrite,
    ::testing::Values(WriteCase{"Utf8Nul", Codec::Utf8, std::u16string(1, u'\0'), Bytes("\0")},
                      WriteCase{"Utf8U007F", Codec::Utf8, u"\u007F", "\x7F"},
                      WriteCase{"Utf8U0080", Codec::Utf8, u"\u0080", "\xC2\x80"},
                      WriteCase{"Utf8U07FF", Codec::Utf8, u"\u07FF", "\xDF\xBF"},
                      WriteCase{"Utf8U0800", Codec::Utf8, u"\u0800", "\xE0\xA0\x80"},
                      WriteCase{"Utf8UFFFF", Codec::Utf8, u"\uFFFF", "\xEF\xBF\xBF"},
                      // Each half on its own, not the four-byte form.
                      WriteCase{"Utf8SurrogatePair", Codec::Utf8, u"\xD83D\xDE00", "\xED\xA0\xBD\xED\xB8\x80"},
                      WriteCase{"WidestringEuro", Codec::Widestring, u"\u20AC", "\xAC\x20"},
                      WriteCase{"WidestringNul", Codec::Widestring, std::u16string(1, u'\0'), Bytes("\0\0")},
                      WriteCase{"WidestringSurrogate", Codec::Widestring, u"\xD800", Bytes("\0\xD8")}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.Name); });

// Every unit written and read back, surrogate halves included.
TEST(CodecRoundTrip, EveryUnitThroughBothCodecs) {
    std::u16string all;
    // The counter is wider than a unit because a 16-bit one would wrap from 0xFFFF to 0 and never
    // end the loop. Ascending order also puts U+DBFF right before U+DC00, a valid pair that the
    // UTF-8 writer must still write as two three-byte forms.
    for (std::uint32_t u = 0; u <= 0xFFFF; ++u) all += static_cast<char16_t>(u);
    for (const Codec codec : {Codec::Utf8, Codec::Widestring}) {
        const std::unique_ptr<TCharWriter> writer = NewWriter(codec);
        const std::string bytes = WriteAll(*writer, all);
        // UTF-8 takes one byte for the 128 units below 0x80, two for the 0x800 - 0x80 = 1920 below
        // 0x800 and three for the remaining 63488, 194432 in all. Widestring takes 2 * 65536.
        EXPECT_EQ(bytes.size(), codec == Codec::Utf8 ? 128u + 1920u * 2 + 63488u * 3 : 131072u);
        const std::unique_ptr<TCharReader> reader = NewReader(codec);
        reader->AttachStream(testing_support::NewStreamOf(bytes), true);
        std::u16string back;
        while (!reader->AtEnd()) back += reader->ReadChar();
        // A plain truth check, since EXPECT_EQ would print both strings of 65536 units on a
        // mismatch.
        EXPECT_TRUE(back == all);
    }
}

}  // namespace
}  // namespace wrenfold
