// Header field values as the message reader decodes them: encoded words
// (RFC 2047) decoded as far as they go, raw 8-bit bytes, and the parameters
// of Content-Type and Content-Disposition with RFC 2231's sections,
// charsets and languages (its own examples among them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mime/message/charsets.h"
#include "mime/message/field_value.h"
#include "mime/message/parameters.h"
#include "test_support.h"

namespace wrenfold::mime {
namespace {

using testing_support::Hex;

std::vector<std::size_t> Offsets(const std::vector<TFieldFault>& faults) {
    std::vector<std::size_t> offsets;
    for (const TFieldFault& fault : faults) offsets.push_back(fault.At);
    return offsets;
}

TFallback FallbackOf(const std::string& label) { return {MessageCharsetKey(label), label}; }

struct TValueCase {
    const char* Name;
    std::string Value;
    std::string Text;
    std::vector<std::size_t> Faults;
    const char* Fallback = "windows-1252";
};

TEST(MessageFieldValue, EncodedWordsAndRawBytes) {
    const TValueCase kCases[] = {
        // The bad escape stays as it stands, the rest of the word is read.
        {"BadEscape", "=?iso-8859-1?Q?andr=e9=zz?=", "andr\xC3\xA9=zz", {22}},
        {"EscapeThenBadOne", "=?us-ascii?q?=41=ZZ?=", "A=ZZ", {16}},
        {"UnpaddedBase64", "=?utf-8?b?YQ?=", "a", {}},
        {"Base64StrayCharacter", "=?utf-8?b?Y*Q==?=", "a", {11}},
        {"TwoCharsets", "=?iso-8859-1?q?=E9?= =?iso-8859-2?q?=B1?=", "\xC3\xA9\xC4\x85", {}},
        // A character split across two words of one charset.
        {"SplitCharacter", "=?utf-8?q?=C3?= =?utf-8?q?=A9?=", "\xC3\xA9", {}},
        // Each UTF-16 word has its own byte order mark.
        {"Utf16Words", "=?utf-16?b?//5hAA==?= =?utf-16?b?//5iAA==?=", "ab", {}},
        {"Language", "=?utf-8*en?q?x?=", "x", {}},
        {"SpaceBetweenWordsOnly", "=?utf-8?q?a?=  \t =?utf-8?q?b?= c =?utf-8?q?d?=", "ab c d", {}},
        {"NotAWordThenAWord", "=?x?y?z?= =?utf-8?q?a?=", "=?x?y?z?= a", {}},
        {"WordInsideText", "a=?utf-8?q?b?=c", "abc", {}},
        {"UnknownCharsetReadAsRaw", "=?x-bogus?q?Hello_w=C3=B6rld?=", "Hello w\xC3\xB6rld", {0}},
        {"Unknown8bit", "=?unknown-8bit?q?Andr=C3=A9?=", "Andr\xC3\xA9", {}},
        {"NoCharsetBeforeLanguage", "=?*en?q?x?=", "x", {0}},
        {"BytesTheCharsetLacks",
         "x =?utf-8?q?a=FFb?=",
         "x a\xEF\xBF\xBD"
         "b",
         {2}},
        {"EncodedLineBreak", "=?utf-8?q?a=0D=0Ab?=", "a\r\nb", {}},
        {"RawUtf8", "Andr\xC3\xA9 <a@example.org>", "Andr\xC3\xA9 <a@example.org>", {}},
        // Word by word: the fallback where a word is not UTF-8.
        {"RawFallback", "Andr\xB1 and \xC3\xA9", "Andr\xC4\x85 and \xC3\xA9", {4}, "iso-8859-2"},
        {"RawNoFallback", "Andr\xE9 x", "Andr\xEF\xBF\xBD x", {4}, "x-no-such-charset"},
        {"Unknown8bitFallback", "=?unknown-8bit?q?Andr=B1?=", "Andr\xC4\x85", {0}, "iso-8859-2"},
    };
    for (const TValueCase& c : kCases) {
        SCOPED_TRACE(std::string(c.Name) + ", value " + Hex(c.Value));
        std::vector<TFieldFault> faults;
        EXPECT_EQ(Hex(DecodeFieldValue(c.Value, FallbackOf(c.Fallback), faults)), Hex(c.Text));
        EXPECT_EQ(Offsets(faults), c.Faults);
    }
}

// The default fallback: windows-1252. Raw bytes are read word by word, so
// each word that is not UTF-8 is reported where its first such byte is.
TEST(MessageFieldValue, RawBytesInWindows1252) {
    ASSERT_TRUE(MessageCharsetKey("windows-1252"));
    std::vector<TFieldFault> faults;
    EXPECT_EQ(Hex(DecodeFieldValue("Andr\xE9 \x80", FallbackOf("windows-1252"), faults)),
              Hex("Andr\xC3\xA9 \xE2\x82\xAC"));
    EXPECT_EQ(Offsets(faults), (std::vector<std::size_t>{4, 6}));
}

struct TParameterCase {
    const char* Name;
    std::string Value;
    bool IsType;
    std::string Main;
    std::string Parameter;
    std::string Text;
    std::string Language;
    std::vector<std::size_t> Faults;
};

// RFC 2231's sections, charsets and languages, its own examples among them.
const TParameterCase kRfc2231Cases[] = {
    {"Rfc2231Filename",
     "attachment; filename*=UTF-8''na%C3%AFve%20file.txt",
     false,
     "attachment",
     "filename",
     "na\xC3\xAFve file.txt",
     "",
     {}},
    // RFC 2231's own examples, sections 3 and 4.
    {"Rfc2231Continuation",
     "message/external-body; access-type=URL;\r\n URL*0=\"ftp://\";\r\n"
     " URL*1=\"cs.utk.edu/pub/moore/bulk-mailer/bulk-mailer.tar\"",
     true,
     "message/external-body",
     "url",
     "ftp://cs.utk.edu/pub/moore/bulk-mailer/bulk-mailer.tar",
     "",
     {}},
    {"Rfc2231Language",
     "application/x-stuff;\r\n title*=us-ascii'en-us'This%20is%20%2A%2A%2Afun%2A%2A%2A",
     true,
     "application/x-stuff",
     "title",
     "This is ***fun***",
     "en-us",
     {}},
    {"Rfc2231Mixed",
     "application/x-stuff;\r\n title*0*=us-ascii'en'This%20is%20even%20more%20;\r\n"
     " title*1*=%2A%2A%2Afun%2A%2A%2A%20;\r\n title*2=\"isn't it!\"",
     true,
     "application/x-stuff",
     "title",
     "This is even more ***fun*** isn't it!",
     "en",
     {}},
    {"SectionsOutOfOrder",
     "attachment; filename*1=\"ve x\"; filename*0*=UTF-8''na%C3%AF",
     false,
     "attachment",
     "filename",
     "na\xC3\xAFve x",
     "",
     {}},
};

const TParameterCase kQuotingCases[] = {
    {"ExtendedWinsOverPlain",
     "attachment; filename=\"old.txt\"; filename*=utf-8''%E2%82%AC.txt",
     false,
     "attachment",
     "filename",
     "\xE2\x82\xAC.txt",
     "",
     {}},
    {"EncodedWordInQuotes",
     "attachment; filename=\"=?utf-8?q?na=C3=AFve?=.txt\"",
     false,
     "attachment",
     "filename",
     "na\xC3\xAFve.txt",
     "",
     {}},
    {"CommentsAndQuotedPairs",
     "Text/Plain (a comment) ; CHARSET = \"utf\\-8\" (another (nested))",
     true,
     "text/plain",
     "charset",
     "utf-8",
     "",
     {}},
    {"UnquotedBoundaryWithEquals",
     "multipart/mixed; boundary=----=_Part_1_2.3",
     true,
     "multipart/mixed",
     "boundary",
     "----=_Part_1_2.3",
     "",
     {}},
    {"BadPercent", "x/y; name*=utf-8''a%ZZb", true, "x/y", "name", "a%ZZb", "", {19}},
    {"UnknownCharset", "x/y; name*=x-bogus''abc", true, "x/y", "name", "abc", "", {5}},
    {"MissingSection", "x/y; name*0=a; name*2=c", true, "x/y", "name", "ac", "", {15}},
    {"TextThatIsNoParameter", "text/plain junk; charset=utf-8", true, "text/plain", "charset", "utf-8", "", {11}},
    {"UnclosedQuote", "x/y; name=\"abc", true, "x/y", "name", "abc", "", {10}},
};

template <std::size_t N>
void ExpectParameters(const TParameterCase (&cases)[N]) {
    for (const TParameterCase& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + ", value " + Hex(c.Value));
        std::vector<TFieldFault> faults;
        const TContentValue content = ParseContentValue(c.Value, c.IsType, FallbackOf("windows-1252"), faults);
        EXPECT_EQ(content.Value, c.Main);
        const TParameter* parameter = FindParameter(content.Parameters, c.Parameter);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(Hex(parameter->Value), Hex(c.Text));
        EXPECT_EQ(parameter->Language, c.Language);
        EXPECT_EQ(Offsets(faults), c.Faults);
    }
}

TEST(MessageParameters, Rfc2231) { ExpectParameters(kRfc2231Cases); }

TEST(MessageParameters, QuotingCommentsAndFaults) { ExpectParameters(kQuotingCases); }

}  // namespace
}  // namespace wrenfold::mime
