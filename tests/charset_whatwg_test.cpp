// The web's multi-byte encodings and UTF-32 at their edges: every kind of
// lead byte, the trail ranges and the bytes read again after a refusal,
// ISO-2022-JP's escapes and its state at the end, gb18030's four-byte
// ranges, truncation at the end, the encoders' holes and their choices
// among several codes; and the whole-buffer calls against the objects, the
// input in pieces of every size. Expected values are the WHATWG Encoding
// Standard's, worked out by hand from its algorithms and index files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "charset/standard.h"
#include "charset/standard/chinese.h"
#include "charset/standard/japanese.h"
#include "charset/standard/korean.h"
#include "charset/standard/multi_byte.h"
#include "charset/standard/utf32.h"
#include "charset_test_support.h"
#include "test_support.h"
#include "whatwg_test_support.h"

namespace wrenfold {
namespace {

using testing_support::Hex;
using testing_support::WhatwgCodec;

const char* KindName(TMalformedKind kind) {
    switch (kind) {
    case TMalformedKind::NoCharacter: return "none";
    case TMalformedKind::Truncated: return "cut";
    case TMalformedKind::BadTrail: return "trail";
    case TMalformedKind::Unmapped: return "unmapped";
    case TMalformedKind::BadEscape: return "escape";
    case TMalformedKind::EscapeAfterEscape: return "twice";
    case TMalformedKind::TooLarge: return "large";
    case TMalformedKind::Surrogate: return "surrogate";
    default: return "other";
    }
}

// Units as "U+0041", a refusal as "!BEFORE-AFTER:kind" with the stream
// positions around the refused read, joined by spaces.
std::string Transcript(const std::string& codec, const std::string& bytes) {
    std::unique_ptr<TCharReader> reader = WhatwgCodec(codec).NewReader();
    TMemoryStream* stream = testing_support::NewStreamOf(bytes);
    reader->AttachStream(stream, true);
    std::string out;
    char piece[16];
    while (!reader->AtEnd()) {
        if (!out.empty()) out += ' ';
        const std::int32_t before = stream->Position();
        try {
            std::snprintf(piece, sizeof piece, "U+%04X", static_cast<unsigned>(reader->ReadChar()));
            out += piece;
        } catch (const EMalformed& e) {
            out += "!" + std::to_string(before) + "-" + std::to_string(stream->Position()) + ":" + KindName(e.Kind());
            if (stream->Position() == before) break;
        }
    }
    return out;
}

struct DecodeCase {
    const char* Name;
    const char* Codec;
    std::string Bytes;
    const char* Expected;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.Codec << " " << Hex(c.Bytes); }

class WhatwgDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(WhatwgDecoding, ReadsAndRefusesAsTheStandard) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(Transcript(c.Codec, c.Bytes), c.Expected) << c.Codec << " " << Hex(c.Bytes);
}

const DecodeCase kDecodeCases[] = {
    // Shift_JIS: ASCII and 0x80 as themselves, katakana, the two lead
    // ranges, the user-defined area, the trail ranges, an ASCII trail read
    // again, a lead cut short.
    {"SjisSingles", "shift_jis", "\x5C\x7E\x80\xA1\xDF", "U+005C U+007E U+0080 U+FF61 U+FF9F"},
    {"SjisNoSingle", "shift_jis", "\xA0\xFD\xFE\xFF", "!0-1:none !1-2:none !2-3:none !3-4:none"},
    {"SjisLeads", "shift_jis", "\x81\x40\x88\x9F\xFA\x40\xFC\x4B", "U+3000 U+4E9C U+2170 U+9ED1"},
    {"SjisNecSelected", "shift_jis", "\xED\x40", "U+7E8A"},
    {"SjisUserDefined", "shift_jis", "\xF0\x40\xF9\xFC", "U+E000 U+E757"},
    {"SjisTrail80", "shift_jis", "\x81\x80", "U+00F7"},
    {"SjisAsciiTrailKept", "shift_jis", "\x81\x39", "!0-1:trail U+0039"},
    {"SjisUnmappedAsciiTrailKept", "shift_jis", "\x85\x40", "!0-1:unmapped U+0040"},
    {"SjisBadTrailTaken", "shift_jis", "\x81\xFD\x41", "!0-2:trail U+0041"},
    {"SjisLeadAtEnd", "shift_jis", "a\x81", "U+0061 !1-2:cut"},
    // EUC-JP: katakana after 0x8E, JIS X 0212 after 0x8F, the refusals of
    // each, and ASCII given back after every lead.
    {"EucJpTwoByte", "euc-jp", "\xB0\xA1\xAD\xA1", "U+4E9C U+2460"},
    {"EucJpKatakana", "euc-jp", "\x8E\xA1\x8E\xDF", "U+FF61 U+FF9F"},
    {"EucJpKatakanaOutOfRange", "euc-jp", "\x8E\xE0\x8E\x41", "!0-2:trail !2-3:trail U+0041"},
    {"EucJpJis0212", "euc-jp", "\x8F\xA2\xAF", "U+02D8"},
    {"EucJpJis0212Unmapped", "euc-jp", "\x8F\xA1\xA1\x8F\xA1\x41", "!0-3:unmapped !3-5:trail U+0041"},
    {"EucJpJis0212CutShort", "euc-jp", "\x8F\xA1", "!0-2:cut"},
    {"EucJpUnmapped", "euc-jp", "\xA9\xA1", "!0-2:unmapped"},
    {"EucJpTrail80Taken", "euc-jp", "\xA1\x80\xA1\xFF", "!0-2:trail !2-4:trail"},
    {"EucJpNoLead", "euc-jp", "\x80\xA0\xFF", "!0-1:none !1-2:none !2-3:none"},
    {"EucJpLeadAtEnd", "euc-jp", "\xB0", "!0-1:cut"},
    // ISO-2022-JP: each escape, their state at the end (nothing refused in
    // any), an escape straight after another, broken escapes read again,
    // bytes that no state has, a two-byte code cut short.
    {"IsoAscii", "iso-2022-jp", "a\x1B(Bb", "U+0061 U+0062"},
    {"IsoRoman", "iso-2022-jp",
     "\x1B(J\x5C\x7E"
     "a",
     "U+00A5 U+203E U+0061"},
    {"IsoKatakana", "iso-2022-jp", "\x1B(I\x21\x5F", "U+FF61 U+FF9F"},
    {"IsoTwoByteEndsInIt", "iso-2022-jp", "\x1B$B\x30\x21\x1B$@\x30\x21", "U+4E9C U+4E9C"},
    {"IsoOnlyEscape", "iso-2022-jp", "\x1B$B", ""},
    {"IsoEscapeAfterEscape", "iso-2022-jp", "\x1B(J\x1B(B\x5C", "!3-6:twice U+005C"},
    {"IsoUnknownEscape", "iso-2022-jp", "\x1B(Z", "!0-1:escape U+0028 U+005A"},
    {"IsoEscapeWithoutIntro", "iso-2022-jp", "\x1Bx", "!0-1:escape U+0078"},
    {"IsoEscapeCutShort", "iso-2022-jp", "\x1B$", "!0-1:escape U+0024"},
    {"IsoShiftBytes", "iso-2022-jp", "\x0E\x0F\x80", "!0-1:none !1-2:none !2-3:none"},
    {"IsoKatakanaRange", "iso-2022-jp", "\x1B(I\x20\x60", "!3-4:none !4-5:none"},
    {"IsoNewlineInTwoByte", "iso-2022-jp", "\x1B$B\x0A\x30\x0A", "!3-4:none !4-6:trail"},
    {"IsoEscapeAfterLead", "iso-2022-jp", "\x1B$B\x30\x1B(Ba", "!3-4:trail U+0061"},
    {"IsoUnmappedTwoByte", "iso-2022-jp", "\x1B$B\x29\x21", "!3-5:unmapped"},
    {"IsoLeadAtEnd", "iso-2022-jp", "\x1B$B\x30", "!3-4:cut"},
    // gb18030 (GBK reads the same): 0x80, the two-byte trail ranges, the
    // four-byte ranges at their ends and holes, the 2005 exception, the
    // 2022 codes, bytes read again after a broken four-byte code.
    {"GbSingles", "gb18030", "\x80\xFF", "U+20AC !1-2:none"},
    {"GbTwoByte", "gb18030", "\x81\x40\x81\x80\xA3\xA0\xA8\xBC", "U+4E02 U+4E90 U+3000 U+1E3F"},
    {"Gb2022Codes", "gb18030", "\xA6\xD9\xFE\x59\xFE\x51", "U+FE10 U+9FB4 U+E816"},
    {"GbFourByteEnds", "gb18030", "\x81\x30\x81\x30\x84\x31\xA4\x39", "U+0080 U+FFFF"},
    {"GbFourByteSupplementary", "gb18030", "\x90\x30\x81\x30\xE3\x32\x9A\x35", "U+D800 U+DC00 U+DBFF U+DFFF"},
    {"GbFourByteE7C7", "gb18030", "\x81\x35\xF4\x37", "U+E7C7"},
    {"GbFourByteHoles", "gb18030", "\x84\x31\xA5\x30\x8F\x39\xFE\x39\xE3\x32\x9A\x36",
     "!0-4:unmapped !4-8:unmapped !8-12:unmapped"},
    {"GbFourByteBadThird", "gb18030", "\x81\x30\x41", "!0-1:trail U+0030 U+0041"},
    {"GbFourByteBadFourth", "gb18030", "\x81\x30\x81\x41", "!0-1:trail U+0030 U+4E04"},
    {"GbCutAfterTwo", "gb18030", "\x81\x30", "!0-2:cut"},
    {"GbCutAfterThree", "gb18030", "\x81\x30\x81", "!0-3:cut"},
    {"GbAsciiTrailKept", "gb18030", "\x81\x7F\x81\xFF", "!0-1:trail U+007F !2-4:trail"},
    {"GbkReadsAsGb18030", "gbk", "\x80\x81\x30\x81\x30", "U+20AC U+0080"},
    // Big5: the four codes with two code points, plane 2, the HKSCS area,
    // the trail ranges, refusals.
    {"Big5TwoCodePoints", "big5", "\x88\x62\x88\x64\x88\xA3\x88\xA5",
     "U+00CA U+0304 U+00CA U+030C U+00EA U+0304 U+00EA U+030C"},
    {"Big5Plane2", "big5", "\xC8\x7C", "U+D840 U+DC8A"},
    {"Big5Common", "big5", "\xA1\x40\xA4\x40\xF9\xF9\x87\x40", "U+3000 U+4E00 U+2550 U+43F0"},
    {"Big5TrailRanges", "big5", "\xA1\x7F\xA1\xA0\xA1\xFF", "!0-1:trail U+007F !2-4:trail !4-6:trail"},
    {"Big5Unmapped", "big5", "\x81\x40\x80\xFF", "!0-1:unmapped U+0040 !2-3:none !3-4:none"},
    {"Big5LeadAtEnd", "big5", "\xA4", "!0-1:cut"},
    // EUC-KR: the extended (UHC) leads and trails, the user-defined area
    // unmapped, refusals.
    {"EucKrCodes", "euc-kr", "\x81\x41\xA1\xA1\xB0\xA1\xCA\xA1", "U+AC02 U+3000 U+AC00 U+4F3D"},
    {"EucKrUnmapped", "euc-kr", "\xC9\xA1\xA2\xE8\xFE\xFE", "!0-2:unmapped !2-4:unmapped !4-6:unmapped"},
    {"EucKrTrailRange", "euc-kr", "\x81\x40\x81\xFF", "!0-1:trail U+0040 !2-4:trail"},
    {"EucKrNoLead", "euc-kr", "\x80\xFF", "!0-1:none !1-2:none"},
    {"EucKrLeadAtEnd", "euc-kr", "\xB0", "!0-1:cut"},
    // UTF-32: a mark decides, big-endian without one; values above
    // U+10FFFF and surrogates refused four bytes at a time; cut short.
    {"Utf32MarkLittle", "utf-32", testing_support::Bytes("\xFF\xFE\x00\x00\x41\x00\x00\x00"), "U+0041"},
    {"Utf32MarkBig", "utf-32", testing_support::Bytes("\x00\x00\xFE\xFF\x00\x01\xF6\x0A"), "U+D83D U+DE0A"},
    {"Utf32NoMarkBig", "utf-32", testing_support::Bytes("\x00\x00\x00\x41"), "U+0041"},
    {"Utf32OnlyMark", "utf-32", testing_support::Bytes("\xFF\xFE\x00\x00"), ""},
    {"Utf32LeKeepsMark", "utf-32le", testing_support::Bytes("\xFF\xFE\x00\x00\x41\x00\x00\x00"), "U+FEFF U+0041"},
    {"Utf32BeRefuses", "utf-32be", testing_support::Bytes("\x00\x11\x00\x00\x00\x00\xD8\x00\x00\x10\xFF\xFF"),
     "!0-4:large !4-8:surrogate U+DBFF U+DFFF"},
    {"Utf32CutShort", "utf-32le", testing_support::Bytes("\x41\x00\x00\x00\x42\x00"), "U+0041 !4-6:cut"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WhatwgDecoding, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Code points (as UTF-16) through a writer, then Flush.
struct EncodeCase {
    const char* Name;
    const char* Codec;
    std::u16string Units;
    std::string Expected;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.Codec << " " << testing_support::HexUnits(c.Units); }

class WhatwgEncoding : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(WhatwgEncoding, WritesAsTheStandard) {
    const EncodeCase& c = GetParam();
    std::size_t refused = 0;
    EXPECT_EQ(Hex(testing_support::WriteWhatwg(WhatwgCodec(c.Codec), c.Units, &refused)), Hex(c.Expected))
        << c.Codec << " " << testing_support::HexUnits(c.Units);
    EXPECT_EQ(refused, 0u);
}

const EncodeCase kEncodeCases[] = {
    {"SjisSpecials", "shift_jis", u"\u0080\u00A5\u203E\uFF61\u2212", "\x80\x5C\x7E\xA1\x81\x7C"},
    // The IBM extension, not NEC's copy of it at 0xED 0x40.
    {"SjisIbmNotNec", "shift_jis", u"\u7E8A\u2170", "\xFA\x5C\xFA\x40"},
    {"EucJpSpecials", "euc-jp", u"\u00A5\u203E\uFF61\u2212\u4E9C", "\x5C\x7E\x8E\xA1\xA1\xDD\xB0\xA1"},
    // NEC's row 13 comes before IBM's copies in EUC-JP.
    {"EucJpFirstPointer", "euc-jp", u"\u2170", "\xFC\xF1"},
    {"IsoSwitchesAndEndsInAscii", "iso-2022-jp", u"a\u00A5\u203Eb\u4E9C\uFF71",
     "a\x1B(J\x5C\x7E"
     "b\x1B$B\x30\x21\x25\x22\x1B(B"},
    {"IsoRomanKeepsAscii", "iso-2022-jp", u"\u00A5a\\",
     "\x1B(J\x5C"
     "a\x1B(B\\"},
    {"Gb18030", "gb18030", u"\u20AC\u0080\uFFFF\U00010000\U0010FFFF\uE7C7",
     "\xA2\xE3\x81\x30\x81\x30\x84\x31\xA4\x39\x90\x30\x81\x30\xE3\x32\x9A\x35\x81\x35\xF4\x37"},
    // The 2005 code points of the 2022 codes, and their new ones.
    {"Gb18030FormerCodes", "gb18030", u"\uE78D\uFE10\uE864\u9FBB", "\xA6\xD9\xA6\xD9\xFE\xA0\xFE\xA0"},
    {"GbkEuro", "gbk", u"\u20AC\u4E02\uE78D", "\x80\x81\x40\xA6\xD9"},
    // The last pointer for six code points, the first for the others.
    {"Big5LastPointer", "big5", u"\u2550\u5341\u3000", "\xF9\xF9\xA4\x51\xA1\x40"},
    {"Big5Plane2", "big5", u"\U0002008A", "\xC8\x7C"},
    {"EucKr", "euc-kr", u"\uAC02\uAC00\u4F3D", "\x81\x41\xB0\xA1\xCA\xA1"},
    {"Utf32Marked", "utf-32", u"A\U0001F60A",
     testing_support::Bytes("\xFF\xFE\x00\x00\x41\x00\x00\x00\x0A\xF6\x01\x00")},
    {"Utf32Be", "utf-32be", u"A", testing_support::Bytes("\x00\x00\x00\x41")},
};

INSTANTIATE_TEST_SUITE_P(Cases, WhatwgEncoding, ::testing::ValuesIn(kEncodeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Code points that the encoder has no code for, though some have one that
// reads as them.
struct HoleCase {
    const char* Codec;
    char32_t CodePoint;
};

TEST(WhatwgEncoding, RefusesItsHoles) {
    const HoleCase holes[] = {
        {"shift_jis", 0xE000}, {"shift_jis", 0x00E9}, {"euc-jp", 0x02D8},    {"euc-jp", 0x0080},
        {"iso-2022-jp", 0x1B}, {"iso-2022-jp", 0x0E}, {"iso-2022-jp", 0x0F}, {"iso-2022-jp", 0xE000},
        {"gb18030", 0xE5E5},   {"gbk", 0xE5E5},       {"gbk", 0x0080},       {"gbk", 0x10000},
        {"big5", 0x00CA},      {"big5", 0x43F0},      {"big5", 0x10000},     {"big5", 0x20000},
        {"euc-kr", 0xE000},    {"euc-kr", 0x00E9},    {"utf-32", 0x110000},
    };
    for (const HoleCase& hole : holes) {
        std::unique_ptr<TCharWriter> writer = WhatwgCodec(hole.Codec).NewWriter();
        const std::u16string units = testing_support::UnitsOf(hole.CodePoint);
        const bool whole = hole.CodePoint > 0x10FFFF ? false : writer->CanEncode(units[0]);
        if (whole && units.size() == 2) writer->WriteChar(units[0]);
        const bool encodable =
            hole.CodePoint <= 0x10FFFF && whole && (units.size() == 1 || writer->CanEncode(units[1]));
        EXPECT_FALSE(encodable) << hole.Codec << " U+" << std::hex << static_cast<unsigned>(hole.CodePoint);
    }
}

// A character reference is text: ISO-2022-JP leaves its two-byte state for
// it, and names ESC as U+FFFD; UTF-32 writes it in four-byte units.
TEST(WhatwgEncoding, WritesReferencesAsText) {
    std::unique_ptr<TCharWriter> iso = WhatwgCodec("iso-2022-jp").NewWriter();
    iso->SetUseCharRefs(true);
    EXPECT_EQ(testing_support::WriteAll(*iso, u"\u4E9C\u00E9\u001B"), "\x1B$B\x30\x21\x1B(B&#x00E9;&#xFFFD;");
    std::unique_ptr<TCharWriter> utf32 = WhatwgCodec("utf-32be").NewWriter();
    utf32->SetUseCharRefs(true);
    const std::string written = testing_support::WriteAll(*utf32, u"\xDC00");
    ASSERT_EQ(written.size(), 4u * 8);
    EXPECT_EQ(Hex(written.substr(0, 8)), Hex(testing_support::Bytes("\x00\x00\x00&\x00\x00\x00#")));
}

// The refusal messages that wrenfold-conv prints.
TEST(WhatwgDecoding, NamesEachRefusal) {
    EXPECT_STREQ(MalformedMessage(TMalformedKind::BadTrail), "lead byte without a byte that can end its code");
    EXPECT_STREQ(MalformedMessage(TMalformedKind::Unmapped), "multi-byte code with no character");
    EXPECT_STREQ(MalformedMessage(TMalformedKind::BadEscape), "escape sequence that selects no character set");
    EXPECT_STREQ(MalformedMessage(TMalformedKind::EscapeAfterEscape), "escape sequence right after another one");
}

// --- The whole-buffer calls against the objects -------------------------------------

// Bytes mostly from the lead and trail ranges, with ISO-2022-JP's escapes
// and UTF-32's zeros among them.
std::string MixedBytes(std::size_t count, std::uint32_t seed) {
    static const std::uint8_t kPicks[] = {0x00, 0x0A, 0x1B, 0x24, 0x28, 0x30, 0x39, 0x40, 0x42, 0x49, 0x4A, 0x5C,
                                          0x7E, 0x7F, 0x80, 0x81, 0x8E, 0x8F, 0xA0, 0xA1, 0xB0, 0xDF, 0xFE, 0xFF};
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t r = seed >> 8;
        out.push_back(static_cast<char>(r % 3 == 0 ? kPicks[(r >> 4) % sizeof kPicks] : (r >> 4) & 0xFF));
    }
    return out;
}

void AddUnit(std::string& out, char16_t unit) {
    char piece[8];
    std::snprintf(piece, sizeof piece, "%04X ", static_cast<unsigned>(unit));
    out += piece;
}

// Units and "!OFFSET:kind" for each refusal, through the objects.
template <class TCodec>
std::string ObjectsTranscript(const std::string& bytes) {
    standard::TMultiByteReader<TCodec> reader("test");
    TMemoryStream* stream = testing_support::NewStreamOf(bytes);
    reader.AttachStream(stream, true);
    std::string out;
    while (!reader.AtEnd()) {
        const std::int32_t before = stream->Position();
        try {
            AddUnit(out, reader.ReadChar());
        } catch (const EMalformed& e) {
            out += "!" + std::to_string(before) + ":" + KindName(e.Kind()) + " ";
        }
    }
    return out;
}

// The same through DecodeBuffer, the input in pieces of `piece` bytes and
// the output in eight units at a time.
template <class TCodec>
std::string BufferTranscript(const std::string& bytes, std::size_t piece) {
    typename TCodec::TDecoderState state{};
    std::string held;
    std::size_t next = 0;
    std::size_t base = 0;
    std::string out;
    char16_t units[8];
    for (bool last = false; !last;) {
        const std::size_t take = std::min(piece, bytes.size() - next);
        held += bytes.substr(next, take);
        next += take;
        last = next == bytes.size();
        const auto* data = reinterpret_cast<const std::uint8_t*>(held.data());
        std::size_t at = 0;
        for (;;) {
            const standard::TBufferAdvance a =
                standard::DecodeBuffer<TCodec>(state, {data + at, held.size() - at}, units, last);
            for (std::size_t i = 0; i < a.Written; ++i) AddUnit(out, units[i]);
            at += a.Read;
            using TStop = standard::TBufferAdvance::TStop;
            if (a.Stop == TStop::Refused) {
                out += "!" + std::to_string(base + at - a.FailureLength) + ":" + KindName(a.Kind) + " ";
            } else if (a.Stop != TStop::OutputFull) {
                break;
            }
        }
        held.erase(0, at);
        base += at;
    }
    return out;
}

template <class TCodec>
void ExpectBufferDecodingAsObjects(const char* codec) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        const std::string bytes = MixedBytes(24 + seed % 9, seed);
        const std::string objects = ObjectsTranscript<TCodec>(bytes);
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, bytes.size()}) {
            ASSERT_EQ(BufferTranscript<TCodec>(bytes, piece), objects)
                << codec << " in pieces of " << piece << ": " << Hex(bytes);
        }
    }
}

TEST(WhatwgBuffers, DecodeAsTheObjectsInPiecesOfEverySize) {
    ExpectBufferDecodingAsObjects<standard::TShiftJis>("shift_jis");
    ExpectBufferDecodingAsObjects<standard::TEucJp>("euc-jp");
    ExpectBufferDecodingAsObjects<standard::TIso2022Jp>("iso-2022-jp");
    ExpectBufferDecodingAsObjects<standard::TGb18030>("gb18030");
    ExpectBufferDecodingAsObjects<standard::TBig5>("big5");
    ExpectBufferDecodingAsObjects<standard::TEucKr>("euc-kr");
    ExpectBufferDecodingAsObjects<standard::TUtf32<standard::TUtf32Form::Marked>>("utf-32");
}

// Text of ASCII, the encodings' own letters, letters none of them has, a
// pair and a lone half.
std::u16string MixedText(std::size_t count, std::uint32_t seed) {
    static const char16_t kPicks[] = {u'a',   u'\\',  u'~',   0x1B,   0x80,   0xA5,   0xE9,   0x203E, 0x2212, 0x3000,
                                      0x4E00, 0x4E9C, 0xAC00, 0xE5E5, 0xE78D, 0xFF71, 0xFFFD, 0xD840, 0xDC8A, 0xDC00};
    std::u16string out;
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        out.push_back(kPicks[(seed >> 8) % (sizeof kPicks / sizeof kPicks[0])]);
    }
    return out;
}

// Bytes, then "!UNIT" for each code point (at its first unit) the writer
// cannot encode, through the objects one code point at a time.
template <class TCodec>
std::string ObjectsWritten(const std::u16string& text) {
    standard::TMultiByteWriter<TCodec> writer("test");
    auto* stream = new TMemoryStream;
    writer.AttachStream(stream, true);
    std::string refused;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t codePoint = text[i];
        const std::size_t at = i;
        if (standard::IsHighSurrogate(codePoint) && i + 1 < text.size() && standard::IsLowSurrogate(text[i + 1])) {
            codePoint = standard::JoinSurrogates(codePoint, text[++i]);
        }
        if (!standard::IsSurrogate(codePoint) && writer.CanEncodePoint(codePoint)) {
            writer.WritePoint(codePoint);
        } else {
            refused += "!" + std::to_string(at);
        }
    }
    writer.Flush();
    return Hex(testing_support::ContentsOf(*stream)) + refused;
}

template <class TCodec>
std::string BufferWritten(const std::u16string& text, std::size_t piece) {
    typename TCodec::TEncoderState state{};
    std::string bytes;
    std::string refused;
    std::uint8_t out[16];
    std::size_t at = 0;
    std::size_t end = 0;
    // Until a call with the last piece is done: only that one ends the
    // output.
    for (;;) {
        end = std::min(text.size(), std::max(end, at) + piece);
        const bool last = end == text.size();
        const standard::TBufferAdvance a =
            standard::EncodeBuffer<TCodec>(state, {text.data() + at, end - at}, out, last);
        bytes.append(reinterpret_cast<const char*>(out), a.Written);
        at += a.Read;
        if (a.Stop == standard::TBufferAdvance::TStop::Unencodable)
            refused += "!" + std::to_string(at - a.FailureLength);
        if (a.Stop == standard::TBufferAdvance::TStop::Done && last) break;
    }
    return Hex(bytes) + refused;
}

template <class TCodec>
void ExpectBufferEncodingAsObjects(const char* codec) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        const std::u16string text = MixedText(12 + seed % 7, seed);
        const std::string objects = ObjectsWritten<TCodec>(text);
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, text.size()}) {
            ASSERT_EQ(BufferWritten<TCodec>(text, piece), objects)
                << codec << " in pieces of " << piece << ": " << testing_support::HexUnits(text);
        }
    }
}

TEST(WhatwgBuffers, EncodeAsTheObjectsInPiecesOfEverySize) {
    ExpectBufferEncodingAsObjects<standard::TShiftJis>("shift_jis");
    ExpectBufferEncodingAsObjects<standard::TEucJp>("euc-jp");
    ExpectBufferEncodingAsObjects<standard::TIso2022Jp>("iso-2022-jp");
    ExpectBufferEncodingAsObjects<standard::TGb18030>("gb18030");
    ExpectBufferEncodingAsObjects<standard::TGbk>("gbk");
    ExpectBufferEncodingAsObjects<standard::TBig5>("big5");
    ExpectBufferEncodingAsObjects<standard::TEucKr>("euc-kr");
    ExpectBufferEncodingAsObjects<standard::TUtf32<standard::TUtf32Form::Marked>>("utf-32");
}

}  // namespace
}  // namespace wrenfold
