// Encoded words in header fields: the examples of RFC 2047's section 8 and
// the faults as literal tables; encoding checked word by word against the
// limits and decoded back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/exception.h"
#include "mime/base64.h"
#include "mime/header_words.h"
#include "mime/q_encoding.h"
#include "test_support.h"
#include "text/utf.h"

namespace wrenfold::mime {
namespace {

using testing_support::Hex;

struct HeaderCase {
    const char* Name;
    std::string Value;
    std::string Text;
    std::vector<std::int64_t> FaultOffsets;
};

TEST(MimeHeaderDecode, Rfc2047Examples) {
    const HeaderCase kCases[] = {
        {"Paren", "(=?ISO-8859-1?Q?a?=)", "(a)", {}},
        {"WordThenText", "(=?ISO-8859-1?Q?a?= b)", "(a b)", {}},
        {"TwoWords", "(=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=)", "(ab)", {}},
        {"TwoSpaces", "(=?ISO-8859-1?Q?a?=  =?ISO-8859-1?Q?b?=)", "(ab)", {}},
        {"Folded", "(=?ISO-8859-1?Q?a?=\r\n    =?ISO-8859-1?Q?b?=)", "(ab)", {}},
        {"Underscore", "(=?ISO-8859-1?Q?a_b?=)", "(a b)", {}},
        {"TwoCharsets", "(=?ISO-8859-1?Q?a?= =?ISO-8859-2?Q?_b?=)", "(a b)", {}},
        {"From", "=?US-ASCII?Q?Keith_Moore?= <moore@cs.utk.edu>", "Keith Moore <moore@cs.utk.edu>", {}},
        {"To",
         "=?ISO-8859-1?Q?Keld_J=F8rn_Simonsen?= <keld@dkuug.dk>",
         "Keld J\xC3\xB8rn Simonsen <keld@dkuug.dk>",
         {}},
        {"Cc",
         "=?ISO-8859-1?Q?Andr=E9?= Pirard <PIRARD@vm1.ulg.ac.be>",
         "Andr\xC3\xA9 Pirard <PIRARD@vm1.ulg.ac.be>",
         {}},
        {"Subject",
         "=?ISO-8859-1?B?SWYgeW91IGNhbiByZWFkIHRoaXMgeW8=?=\r\n"
         "    =?ISO-8859-2?B?dSB1bmRlcnN0YW5kIHRoZSBleGFtcGxlLg==?=",
         "If you can read this you understand the example.",
         {}},
        {"Nathaniel",
         "Nathaniel Borenstein <nsb@thumper.bellcore.com>\r\n    (=?iso-8859-8?b?7eXs+SDv4SDp7Oj08A==?=)",
         "Nathaniel Borenstein <nsb@thumper.bellcore.com>    ("
         "\xD7\x9D\xD7\x95\xD7\x9C\xD7\xA9\x20\xD7\x9F\xD7\x91\x20\xD7\x99\xD7\x9C\xD7\x98\xD7\xA4\xD7\xA0)",
         {}},
    };
    for (const HeaderCase& c : kCases) {
        SCOPED_TRACE(std::string(c.Name) + " value " + Hex(c.Value));
        const TDecodedHeader got = DecodeHeader(c.Value);
        EXPECT_EQ(Hex(got.Text), Hex(c.Text)) << got.Text;
        EXPECT_TRUE(got.Faults.empty());
    }
}

TEST(MimeHeaderDecode, Table) {
    const HeaderCase kCases[] = {
        {"CharacterSplitAcrossWords", "=?utf-8?q?=C3?= =?utf-8?q?=A9?=", "\xC3\xA9", {}},
        {"B", "=?UTF-8?B?w6k=?=", "\xC3\xA9", {}},
        {"BWithoutPadding", "=?utf-8?b?w6k?=", "\xC3\xA9", {}},
        {"LowerQ", "=?utf-8?q?a_b?=", "a b", {}},
        {"Language", "=?US-ASCII*EN?Q?Keith_Moore?=", "Keith Moore", {}},
        {"NamesAsPeopleWriteThem", "=?LATIN1?q?caf=E9?= =?iso_8859-1?q?_=E9?=", "caf\xC3\xA9 \xC3\xA9", {}},
        {"LfFolding", "a\n b", "a b", {}},
        {"SpaceBetweenTextAndWordStays", "x =?utf-8?q?y?= z", "x y z", {}},
        {"NotAWord", "a =? b ?= c", "a =? b ?= c", {}},
        {"SpaceInsideIsNoWord", "=?utf-8?q?a b?=", "=?utf-8?q?a b?=", {}},
        {"EmptyWord",
         "a =?utf-8?q?"
         "?= b",
         "a  b",
         {}},
        {"UnknownCharset", "=?x-unknown?q?a?= b", "=?x-unknown?q?a?= b", {0}},
        // Decoded as far as they go, as Python and GMime read them.
        {"BadBase64", "ok =?utf-8?b?w6k*?=", "ok \xC3\xA9", {16}},
        {"BadQ", "=?utf-8?q?a=?=", "a=", {11}},
        {"BadEscapeAmongGoodOnes", "=?iso-8859-1?Q?andr=e9=zz?=", "andr\xC3\xA9=zz", {22}},
        {"QFaultAfterAnEscape", "=?us-ascii?q?=41=ZZ?=", "A=ZZ", {16}},
        {"UnpaddedB", "=?utf-8?b?YQ?=", "a", {}},
        {"KeptWordSpaceDecodedWord", "=?bad?q?a?= =?utf-8?q?b?=", "=?bad?q?a?= b", {0}},
        {"TwoCharsetsEightBit", "=?iso-8859-1?q?=E9?= =?iso-8859-2?q?=B1?=", "\xC3\xA9\xC4\x85", {}},
        {"Unknown8bitIsRawBytes", "=?unknown-8bit?q?caf=C3=A9?=", "caf\xC3\xA9", {}},
        {"RawUtf8",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         {}},
        {"NotUtf8", "=?utf-8?q?=FF?=", "=?utf-8?q?=FF?=", {0}},
        // Raw bytes inside one word have no place in the input but the
        // word's: one fault for the word, however many pieces its text has.
        {"RawWordOneFault", "=?unknown-8bit?q?=E9_=E9?=", "\xC3\xA9 \xC3\xA9", {0}},
        {"KeptWordKeepsItsSpace", "=?utf-8?q?a?= =?bad?q?b?=", "a =?bad?q?b?=", {14}},
        {"OffsetBeforeUnfolding", "x\r\n =?bad?q?a?=", "x =?bad?q?a?=", {4}},
        {"FaultsInOrder",
         "=?bad?q?a?= =?utf-8?q?=FF?= =?bad2?q?b?=",
         "=?bad?q?a?= =?utf-8?q?=FF?= =?bad2?q?b?=",
         {0, 12, 28}},
    };
    for (const HeaderCase& c : kCases) {
        SCOPED_TRACE(std::string(c.Name) + " value " + Hex(c.Value));
        const TDecodedHeader got = DecodeHeader(c.Value);
        EXPECT_EQ(Hex(got.Text), Hex(c.Text)) << got.Text;
        std::vector<std::int64_t> offsets;
        for (const TMimeFault& f : got.Faults) offsets.push_back(f.Offset);
        EXPECT_EQ(offsets, c.FaultOffsets);
    }
}

// The standard codecs by default, the system's on request: where they
// differ, each gives its own.
TEST(MimeHeaderDecode, StandardAndSystemCharsets) {
    const struct {
        const char* Name;
        std::string Value;
        std::string Standard;  // empty: kept, with a fault at 0
        std::string System;
    } kCases[] = {
        // A message's us-ascii is windows-1252 to mail readers; the
        // registry's is its Latin-1 table.
        {"UsAsciiAsMailReadersReadIt", "=?us-ascii?q?=E9?=", "\xC3\xA9", "\xC3\xA9"},
        // The Standard's windows-1250 reads its holes as C1 controls; the
        // registry's refuses them.
        {"Windows1250Hole", "=?windows-1250?q?=81?=", "\xC2\x81", ""},
        {"Iso8859_6Hole", "=?iso-8859-6?q?=A1?=", "", "\xC2\xA1"},
        {"Greek2003", "=?iso-8859-7?q?=A4?=", "\xE2\x82\xAC", "\xC2\xA4"},
        {"FourByteUtf8", "=?utf-8?b?8J+YgA==?=", "\xF0\x9F\x98\x80", ""},
        {"Utf7", "=?utf-7?q?+AOk-?=", "\xC3\xA9", "\xC3\xA9"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.Name) + " value " + Hex(c.Value));
        for (const TCharsetFamily family : {TCharsetFamily::Standard, TCharsetFamily::System}) {
            const std::string& expected = family == TCharsetFamily::Standard ? c.Standard : c.System;
            const TDecodedHeader got = DecodeHeader(c.Value, family);
            EXPECT_EQ(Hex(got.Text), Hex(expected.empty() ? c.Value : expected));
            EXPECT_EQ(got.Faults.size(), expected.empty() ? 1u : 0u);
        }
    }
}

struct EncodeCase {
    const char* Name;
    std::string Text;
    std::string Charset;
    std::string Words;
};

TEST(MimeHeaderEncode, Table) {
    const EncodeCase kCases[] = {
        {"Empty", "", "utf-8", ""},
        {"AsciiIsEncodedWhenAskedTo", "a b", "utf-8", "=?utf-8?Q?a_b?="},
        {"BIsShorter", "Caf\xC3\xA9", "utf-8", "=?utf-8?B?Q2Fmw6k=?="},
        {"QIsShorter", "Caf\xC3\xA9 au lait", "utf-8", "=?utf-8?Q?Caf=C3=A9_au_lait?="},
        {"BIsShorterStill", "\xE6\x97\xA5\xE6\x9C\xAC", "utf-8", "=?utf-8?B?5pel5pys?="},
        // The label readers know, whatever the spelling asked for.
        {"Latin1", "Caf\xC3\xA9", "ISO-8859-1", "=?iso-8859-1?Q?Caf=E9?="},
        {"Cp1250", "\xC5\xBE", "cp-1250", "=?windows-1250?Q?=9E?="},
        {"Utf8Spelt", "\xC3\xA9", "UTF8", "=?utf-8?B?w6k=?="},
        // Big-endian, without a byte order mark in any word.
        {"Utf16", "\xC3\xA9", "utf-16", "=?utf-16be?B?AOk=?="},
    };
    for (const EncodeCase& c : kCases) {
        SCOPED_TRACE(std::string(c.Name) + " text " + Hex(c.Text));
        EXPECT_EQ(EncodeHeader(c.Text, c.Charset), c.Words);
    }
}

TEST(MimeHeaderEncode, AsciiAsItIsAndTheFirstColumn) {
    const struct {
        const char* Name;
        std::string Text;
        std::size_t FirstColumn;
        std::string Words;
    } kCases[] = {
        {"Ascii", "plain ascii only", 0, "plain ascii only"},
        {"AsciiTab", "a\tb", 9, "a\tb"},
        // What a reader would decode, and what would break the line, are
        // encoded.
        {"LooksLikeAWord", "=?utf-8?q?x?=", 0, "=?utf-8?B?PT91dGYtOD9xP3g/PQ==?="},
        {"LineBreak", "a\nb", 0, "=?utf-8?B?YQpi?="},
        {"NoRoomAfterAName", "\xC3\xA9", 70, "\n =?utf-8?B?w6k=?="},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.Name) + " text " + Hex(c.Text));
        THeaderEncoding how;
        how.Fold = "\n ";
        how.FirstColumn = c.FirstColumn;
        how.AsciiAsItIs = true;
        EXPECT_EQ(EncodeHeader(c.Text, how), c.Words);
    }
    // Every line within 76 columns, the field's name on the first.
    std::string text;
    for (int i = 0; i < 60; ++i) text += "\xC3\xA9t\xC3\xA9 ";
    THeaderEncoding how;
    how.Fold = "\n ";
    how.FirstColumn = 9;
    const std::string field = "Subject: " + EncodeHeader(text, how);
    std::size_t start = 0;
    int lines = 0;
    for (std::size_t end; start <= field.size(); start = end + 1, ++lines) {
        end = field.find('\n', start);
        if (end == std::string::npos) end = field.size();
        EXPECT_LE(end - start, 76u) << field.substr(start, end - start);
        if (lines == 0) {
            EXPECT_GE(end - start, 70u) << "the first line is filled";
        }
    }
    EXPECT_GT(lines, 2);
    EXPECT_EQ(Hex(DecodeHeader(field.substr(9)).Text), Hex(text));
}

// Words in UTF-16 read back to the text, whether one by one or joined: no
// byte order mark becomes U+FEFF inside it.
TEST(MimeHeaderEncode, Utf16RoundTrip) {
    std::string text;
    for (int i = 0; i < 30; ++i)
        text +=
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE6\x9D\xB1\xE4\xBA\xAC ";
    const std::string words = EncodeHeader(text, "utf-16", " ");
    EXPECT_NE(words.find(' '), std::string::npos) << words;
    const TDecodedHeader got = DecodeHeader(words);
    EXPECT_EQ(Hex(got.Text), Hex(text));
    EXPECT_TRUE(got.Faults.empty());
    // Words that Python writes, each with its own mark (little-endian).
    const TDecodedHeader marked = DecodeHeader("=?utf-16?b?//5HAHIA/ADfAGUAIAA=?= =?utf-16?b?//5xZ6xO?=");
    EXPECT_EQ(Hex(marked.Text), Hex("Gr\xC3\xBC\xC3\x9F"
                                    "e \xE6\x9D\xB1\xE4\xBA\xAC"));
}

// The text of one word: its charset's bytes.
std::string WordBytes(const std::string& word) {
    const std::size_t q = word.find('?', 2);
    const char encoding = word[q + 1];
    const std::string payload = word.substr(q + 3, word.size() - q - 5);
    return encoding == 'B' ? Base64Decode(payload).Data : QDecode(payload).Data;
}

TEST(MimeHeaderEncode, WordsStayWithin75AndSplitOnlyBetweenCharacters) {
    const std::vector<std::string> kTexts = {
        std::string(200, 'x'),
        "\xF0\x9F\x98\x80 smile, \xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82\xF0\x9F\x98\x83\xF0\x9F\x98\x84"
        "\xF0\x9F\x98\x85\xF0\x9F\x98\x86\xF0\x9F\x98\x87\xF0\x9F\x98\x88\xF0\x9F\x98\x89\xF0\x9F\x98\x8A",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88 "
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88 "
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88",
        "K\xC3\xA4se und S\xC3\xBC\xC3\x9F"
        "es f\xC3\xBCr alle, die gern \xC3\xA4\xC3\xB6\xC3\xBC lesen, und noch mehr Text",
    };
    for (const std::string& text : kTexts) {
        SCOPED_TRACE("text " + Hex(text));
        const std::string words = EncodeHeader(text, "utf-8", " ");
        std::string joined;
        std::size_t start = 0;
        while (start < words.size()) {
            std::size_t end = words.find(' ', start);
            if (end == std::string::npos) end = words.size();
            const std::string word = words.substr(start, end - start);
            EXPECT_LE(word.size(), 75u) << word;
            const std::string bytes = WordBytes(word);
            std::u16string units;
            EXPECT_EQ(text::Utf8ToUtf16(bytes, units).Error, text::UtfError::None) << "word " << word;
            joined += bytes;
            start = end + 1;
        }
        EXPECT_EQ(Hex(joined), Hex(text));
        EXPECT_EQ(Hex(DecodeHeader(words).Text), Hex(text));
    }
}

// A charset with a state: each word ends its run, so that words read one
// after the other give the text back.
TEST(MimeHeaderEncode, Utf7WordsEachEndTheirRun) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "\xC3\xA9\xE2\x82\xAC";
    const std::string words = EncodeHeader(text, "utf-7", " ");
    EXPECT_NE(words.find(' '), std::string::npos) << words;
    EXPECT_EQ(Hex(DecodeHeader(words).Text), Hex(text)) << words;
}

// In UTF-16 a character beyond U+FFFF is a pair of units, which no word
// splits: every word holds whole pairs.
TEST(MimeHeaderEncode, Utf16WordsKeepSurrogatePairsWhole) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += i % 3 == 0 ? "a" : "\xF0\x9F\x98\x80";
    const std::string words = EncodeHeader(text, "utf-16le", " ");
    std::size_t start = 0;
    int count = 0;
    while (start < words.size()) {
        std::size_t end = words.find(' ', start);
        if (end == std::string::npos) end = words.size();
        const std::string word = words.substr(start, end - start);
        EXPECT_LE(word.size(), 75u);
        const std::string bytes = WordBytes(word);
        ASSERT_EQ(bytes.size() % 2, 0u) << word;
        // The last unit of a word is no high half.
        const unsigned last = static_cast<unsigned char>(bytes[bytes.size() - 1]);
        EXPECT_FALSE(last >= 0xD8 && last <= 0xDB) << word;
        ++count;
        start = end + 1;
    }
    EXPECT_GT(count, 1);
    EXPECT_EQ(Hex(DecodeHeader(words).Text), Hex(text));
}

TEST(MimeHeaderEncode, Refusals) {
    EXPECT_THROW(EncodeHeader("\xE2\x82\xAC", "iso-8859-1"), Exception);
    EXPECT_THROW(EncodeHeader("a", "no-such-charset"), Exception);
    EXPECT_THROW(EncodeHeader("\xC3", "utf-8"), Exception);
}

}  // namespace
}  // namespace wrenfold::mime
