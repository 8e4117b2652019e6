// The text leaf: ASCII folding and the strict UTF-8 <-> UTF-16 transcoder.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "test_support.h"
#include "text/ascii.h"
#include "text/utf.h"

namespace wrenfold {
namespace {

using testing_support::Hex;
using text::UtfError;

// Four digits for each unit, so a surrogate pair shows as its two halves: U+1F600 gives "D83D
// DE00". Comparing this text makes a mismatch readable in the failure message.
std::string HexUnits(const std::u16string& units) {
    std::string out;
    char piece[8];
    for (const char16_t u : units) {
        std::snprintf(piece, sizeof piece, "%04X ", static_cast<unsigned>(u));
        out += piece;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

TEST(AsciiText, OnlyAsciiLettersHaveCase) {
    // '@', '[', '`' and '{' are the direct neighbours of the two letter ranges, so a bound that is
    // off by one shows here. The bytes C9 and E9 are a capital and its small letter in Latin-1 and
    // must stay apart.
    EXPECT_EQ(text::AsciiLowered("AZaz@[`{09-\xC9\xE9"), "azaz@[`{09-\xC9\xE9");
    EXPECT_EQ(text::CompareAsciiNoCase("ABC", "abc"), 0);
    EXPECT_LT(text::CompareAsciiNoCase("ab", "abc"), 0);
    // '_' (0x5F) lies between the capitals and the small letters: the order
    // is that of the folded bytes, so "_" comes before "A" (as 'a').
    EXPECT_LT(text::CompareAsciiNoCase("_", "A"), 0);
    // Bytes above 0x7F compare as unsigned values, after every ASCII byte.
    EXPECT_LT(text::CompareAsciiNoCase("z", "\xE9"), 0);
    EXPECT_FALSE(text::EqualAsciiNoCase("\xC9", "\xE9"));
    EXPECT_TRUE(text::EqualAsciiNoCase("Iso-8859-2", "ISO-8859-2"));
    // Texts that are equal without case must hash alike, or a hashed container would miss the
    // entry.
    EXPECT_EQ(text::AsciiNoCaseHash{}("Utf-8"), text::AsciiNoCaseHash{}("uTF-8"));
    EXPECT_TRUE(text::IsAsciiText("plain \x7F"));
    EXPECT_FALSE(text::IsAsciiText("caf\xE9"));
}

// One input and its whole expected outcome. With an error, Out is the text before the bad
// sequence: "ok" followed by E2 82 gives TooShort, Count 2 and u"ok".
struct Utf8Case {
    const char* Name;
    std::string In;
    UtfError Error;
    std::size_t Count;   // units out, or the offset of the bad sequence
    std::u16string Out;  // what was converted (before the error)
};

// GoogleTest finds this overload by the argument's type and prints the name and bytes in place of
// a raw dump of the object.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.Name << " [" << Hex(c.In) << "]"; }

class Utf8ToUtf16Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16Test, GivesUnitsOrTheErrorAndItsOffset) {
    const Utf8Case& c = GetParam();
    // Starts with other text so that a conversion which appends, or leaves the output alone on an
    // error, is caught.
    std::u16string out = u"stale";
    const text::UtfResult result = text::Utf8ToUtf16(c.In, out);
    EXPECT_EQ(text::UtfErrorName(result.Error), std::string(text::UtfErrorName(c.Error)));
    EXPECT_EQ(result.Count, c.Count);
    EXPECT_EQ(HexUnits(out), HexUnits(c.Out));
}

// The cases sit on the edges of the encoding. E0 80 80 would spell U+0000 in three bytes, ED A0 80
// the surrogate D800, and F4 90 80 80 U+110000, one past the last code point. Count is in units on
// success: the nine bytes of two_three_four_bytes give 4, as the last character needs a pair. The
// input holding a NUL is built with its length, since a plain literal would end there.
const Utf8Case kUtf8Cases[] = {
    {"empty", "", UtfError::None, 0, u""},
    {"ascii_and_nul", std::string("a\0b", 3), UtfError::None, 3, std::u16string(u"a\0b", 3)},
    {"two_three_four_bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", UtfError::None, 4, u"\u00E9\u20AC\U0001F600"},
    {"largest_values", "\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", UtfError::None, 4, u"\u07FF\uFFFF\U0010FFFF"},
    {"overlong_nul_three_bytes", "x\xE0\x80\x80", UtfError::Overlong, 1, u"x"},
    {"overlong_two_bytes", "\xC0\x80", UtfError::Overlong, 0, u""},
    {"overlong_c1", "\xC1\xBF", UtfError::Overlong, 0, u""},
    {"overlong_four_bytes", "\xF0\x8F\xBF\xBF", UtfError::Overlong, 0, u""},
    {"encoded_high_surrogate", "ab\xED\xA0\x80", UtfError::Surrogate, 2, u"ab"},
    {"encoded_low_surrogate", "\xED\xBF\xBF", UtfError::Surrogate, 0, u""},
    {"above_10ffff", "\xF4\x90\x80\x80", UtfError::TooLarge, 0, u""},
    {"f7_lead", "\xF7\xBF\xBF\xBF", UtfError::TooLarge, 0, u""},
    {"cut_at_end", "ok\xE2\x82", UtfError::TooShort, 2, u"ok"},
    {"cut_by_ascii", "\xE2\x82z", UtfError::TooShort, 0, u""},
    {"lone_continuation", "a\x80", UtfError::TooLong, 1, u"a"},
    {"f8_lead", "\xF8\x88\x80\x80\x80", UtfError::HeaderBits, 0, u""},
    {"ff_byte", "\xFF", UtfError::HeaderBits, 0, u""},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToUtf16Test, ::testing::ValuesIn(kUtf8Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Here Count is the number of bytes out on success, or the unit offset of the lone surrogate on an
// error.
struct Utf16Case {
    const char* Name;
    std::u16string In;
    UtfError Error;
    std::size_t Count;
    std::string Out;
};

void PrintTo(const Utf16Case& c, std::ostream* os) { *os << c.Name << " [" << HexUnits(c.In) << "]"; }

class Utf16ToUtf8Test : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16ToUtf8Test, GivesBytesOrTheErrorAndItsOffset) {
    const Utf16Case& c = GetParam();
    std::string out = "stale";
    const text::UtfResult result = text::Utf16ToUtf8(c.In, out);
    EXPECT_EQ(text::UtfErrorName(result.Error), std::string(text::UtfErrorName(c.Error)));
    EXPECT_EQ(result.Count, c.Count);
    EXPECT_EQ(Hex(out), Hex(c.Out));
}

// The input of every_length takes 1 + 2 + 3 + 4 = 10 bytes. The characters in pair_edges are the
// first and last that need a pair, D800 DC00 and DBFF DFFF. In two_high_halves the error is at 0
// although a valid pair starts at unit 1, because the first half has no low half after it.
const Utf16Case kUtf16Cases[] = {
    {"every_length", u"a\u00E9\u20AC\U0001F600", UtfError::None, 10, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"pair_edges", u"\U00010000\U0010FFFF", UtfError::None, 8, "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
    {"high_half_at_end", u"ab\xD83D", UtfError::Surrogate, 2, "ab"},
    {"high_half_before_text", u"\xD83Dx", UtfError::Surrogate, 0, ""},
    {"low_half_alone", u"x\xDE00", UtfError::Surrogate, 1, "x"},
    {"two_high_halves", u"\xD83D\xD83D\xDE00", UtfError::Surrogate, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, Utf16ToUtf8Test, ::testing::ValuesIn(kUtf16Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Utf8Replacing, EachByteOfABadSequenceBecomesOneReplacement) {
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x80b"
    // would be read as one escape. The 'A' after the cut E2 82 must survive, so only the bad bytes
    // are replaced.
    const struct {
        std::string In;
        std::u16string Out;
    } cases[] = {
        {"a\xE0\x80\x80"
         "b",
         u"a\uFFFD\uFFFD\uFFFDb"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xE2\x82"
         "A",
         u"\uFFFD\uFFFDA"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", u"caf\u00E9 \U0001F600"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexUnits(text::Utf8ToUtf16Replacing(c.In)), HexUnits(c.Out)) << Hex(c.In);
    }
}

}  // namespace
}  // namespace wrenfold
