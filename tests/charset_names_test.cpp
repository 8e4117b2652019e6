// Charset names as the tools take them: the registry's own keys, names compared
// without case and without '-', '_' and spaces, the documented aliases, and
// names that stand for nothing. The library's look-up stays as it was.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "charset/names.h"
#include "charset/registry.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::Hex;

struct NameCase {
    const char* Name;  // the test's name
    std::string Given;
    // Empty optional means the name stands for no charset. That differs from an empty string,
    // which is a key of its own.
    std::optional<std::string> ExpectedKey;
};

// Hex shows spaces and non-ASCII bytes that would be hard to see in plain text.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.Name << ": [" << Hex(c.Given) << "]"; }

class ResolveCharsetNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ResolveCharsetNameTest, GivesTheKeyOrNothing) {
    const NameCase& c = GetParam();
    const std::optional<std::string> key = ResolveCharsetName(c.Given);
    // Replacing an empty optional by a marker lets both sides be compared and printed as strings.
    // The marker is not a key in any case here, so "nothing" cannot be mistaken for a result, not
    // even for the empty key.
    EXPECT_EQ(key.value_or("(nothing)"), c.ExpectedKey.value_or("(nothing)"));
}

// The empty name gives the empty key, while "-" further down gives nothing although it folds to
// the same empty text. An exact match therefore has to be kept apart from a folded one.
INSTANTIATE_TEST_SUITE_P(Keys, ResolveCharsetNameTest,
                         ::testing::Values(NameCase{"KeyAsItIs", "iso-8859-2", "iso-8859-2"},
                                           NameCase{"KeyInCapitals", "UTF-8", "utf-8"}, NameCase{"EmptyKey", "", ""},
                                           NameCase{"WideStringKey", "WideString", "widestring"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Both the given name and the key are folded before they are compared: "ISO_8859_15" and
// "iso-8859-15" both become iso885915. The result is the registry's spelling, not the folded one.
// "ISO-8859-1" folds to iso88591 and "ISO 8859 10" to iso885910, so a match must cover the whole
// text, not a prefix.
INSTANTIATE_TEST_SUITE_P(Folded, ResolveCharsetNameTest,
                         ::testing::Values(NameCase{"NoSeparators", "iso88592", "iso-8859-2"},
                                           NameCase{"Underscores", "ISO_8859_15", "iso-8859-15"},
                                           NameCase{"Spaces", "iso 8859 16", "iso-8859-16"},
                                           NameCase{"Utf8Mixed", "Utf_8", "utf-8"},
                                           NameCase{"SeparatorsDoubled", "us--ascii", "us-ascii"},
                                           NameCase{"LeadingAndTrailing", " -utf-8_ ", "utf-8"},
                                           // 1 and 10 stay apart: folding keeps every digit.
                                           NameCase{"OneIsNotTen", "ISO-8859-1", "iso-8859-1"},
                                           NameCase{"TenIsNotOne", "ISO 8859 10", "iso-8859-10"},
                                           NameCase{"Windows", "Windows_1250", "windows-1250"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Aliases are folded too, so "UTF_16 LE" meets utf-16le as utf16le. The latin number is not the
// ISO part number: latin5 is iso-8859-9 and latin10 is iso-8859-16, so the key cannot be computed
// from the alias. The names cp1250 and windows1250 lead to two separate keys and must not be
// merged.
INSTANTIATE_TEST_SUITE_P(
    Aliases, ResolveCharsetNameTest,
    ::testing::Values(NameCase{"Utf8", "utf8", "utf-8"}, NameCase{"Utf16le", "utf-16le", "widestring"},
                      NameCase{"Utf16leFolded", "UTF_16 LE", "widestring"}, NameCase{"Ascii", "ascii", "us-ascii"},
                      NameCase{"Latin1", "latin1", "iso-8859-1"}, NameCase{"Latin2", "latin2", "iso-8859-2"},
                      NameCase{"Latin3", "latin3", "iso-8859-3"}, NameCase{"Latin4", "latin4", "iso-8859-4"},
                      NameCase{"Latin5", "latin5", "iso-8859-9"}, NameCase{"Latin6", "latin6", "iso-8859-10"},
                      NameCase{"Latin7", "latin7", "iso-8859-13"}, NameCase{"Latin8", "latin8", "iso-8859-14"},
                      NameCase{"Latin9", "latin9", "iso-8859-15"}, NameCase{"Latin10", "latin10", "iso-8859-16"},
                      NameCase{"LatinFolded", "Latin-10", "iso-8859-16"}, NameCase{"Cp1250", "cp1250", "cp-1250"},
                      NameCase{"Windows1250", "windows1250", "windows-1250"},
                      NameCase{"Cp1250Capitals", "CP1250", "cp-1250"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A name made only of separators folds to empty text and must not fall through to the empty key.
// latin0 and latin11 lie just outside the aliases latin1 to latin10, and iso-8859-12 has no key
// even though its neighbours 13 to 16 do.
INSTANTIATE_TEST_SUITE_P(
    Nothing, ResolveCharsetNameTest,
    ::testing::Values(NameCase{"OnlyADash", "-", std::nullopt}, NameCase{"OnlySpaces", "  ", std::nullopt},
                      NameCase{"OnlySeparators", "-_ ", std::nullopt},
                      // UTF-16 without an order is not the little-endian widestring.
                      NameCase{"Utf16", "utf-16", std::nullopt}, NameCase{"Latin11", "latin11", std::nullopt},
                      NameCase{"Latin0", "latin0", std::nullopt}, NameCase{"Iso8859_12", "iso-8859-12", std::nullopt},
                      // Only '-', '_' and spaces fold away, not other punctuation.
                      NameCase{"FullStops", "iso.8859.2", std::nullopt},
                      // Letters beyond ASCII are not folded: a Latin-1 capital U with diaeresis.
                      NameCase{"NonAsciiLetter",
                               "\xDC"
                               "TF-8",
                               std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

// The aliases are the names layer's: the registry's look-up knows none of them,
// nor a name with its separators dropped.
TEST(CharsetNames, RegistryLookupIsUnchanged) {
    // ResolveCharsetName accepts these same kinds of names, so a caller that takes loosely spelled
    // names has to resolve them first and pass the resulting key on. "UTF_8" is only lowered to
    // utf_8 by the registry, which is not the key utf-8.
    for (const char* name : {"utf8", "latin1", "ascii", "utf-16le", "iso88592", "UTF_8"}) {
        // An unknown name gives null rather than an exception or a default reader.
        EXPECT_EQ(NewCharReader(name), nullptr) << name;
        EXPECT_EQ(NewCharWriter(name), nullptr) << name;
    }
}

TEST(CharsetNames, AliasesOfAKeyInTableOrder) {
    // The whole vector is compared, so order matters. The aliases come back as written in the
    // table, with capitals and punctuation, not in folded form.
    EXPECT_EQ(AliasesOf("iso-8859-16"), (std::vector<std::string>{"latin10", "l10", "ISO_8859-16:2001", "iso-ir-226"}));
    EXPECT_EQ(AliasesOf("widestring"), std::vector<std::string>{"utf-16le"});
    // Without aliases the result is an empty vector, so callers can loop over it with no special
    // case.
    EXPECT_EQ(AliasesOf("iso-8859-11"), std::vector<std::string>{});
    EXPECT_EQ(AliasesOf(""), std::vector<std::string>{});
}

// --- The standard family, in either meaning of a name ------------------------

struct MeaningCase {
    const char* Name;  // the test's name
    std::string Given;
    TCharsetFamily Family;
    std::optional<std::string> Iana;
    std::optional<std::string> Web;
};

void PrintTo(const MeaningCase& c, std::ostream* os) { *os << c.Name << ": [" << Hex(c.Given) << "]"; }

class NameMeaningTest : public ::testing::TestWithParam<MeaningCase> {};

TEST_P(NameMeaningTest, GivesTheKeyOrNothing) {
    const MeaningCase& c = GetParam();
    EXPECT_EQ(ResolveCharsetName(c.Given, c.Family).value_or("(nothing)"), c.Iana.value_or("(nothing)"));
    EXPECT_EQ(ResolveCharsetName(c.Given, c.Family, TNameMeaning::Iana).value_or("(nothing)"),
              c.Iana.value_or("(nothing)"));
    EXPECT_EQ(ResolveCharsetName(c.Given, c.Family, TNameMeaning::Web).value_or("(nothing)"),
              c.Web.value_or("(nothing)"));
}

constexpr TCharsetFamily kStd = TCharsetFamily::Standard;

INSTANTIATE_TEST_SUITE_P(
    Standard, NameMeaningTest,
    ::testing::Values(
        // UTF-16 with its mark by key, UTF-16LE to the Standard.
        MeaningCase{"Utf16", "utf-16", kStd, "utf-16", "utf-16le"},
        MeaningCase{"Utf16Capitals", "UTF-16", kStd, "utf-16", "utf-16le"},
        MeaningCase{"Unicode", "unicode", kStd, std::nullopt, "utf-16le"},
        MeaningCase{"UnicodeFffe", "unicodeFFFE", kStd, std::nullopt, "utf-16be"},
        MeaningCase{"Utf16le", "utf-16le", kStd, "utf-16le", "utf-16le"},
        MeaningCase{"Unicode11Utf8", "unicode11utf8", kStd, std::nullopt, "utf-8"},
        MeaningCase{"SunEuGreek", "sun_eu_greek", kStd, std::nullopt, "iso-8859-7"},
        MeaningCase{"Visual", "visual", kStd, std::nullopt, "iso-8859-8"},
        MeaningCase{"Iso8859_6I", "iso-8859-6-i", kStd, std::nullopt, "iso-8859-6"},
        MeaningCase{"Latin2", "latin2", kStd, "iso-8859-2", "iso-8859-2"},
        // The Standard drops white space around a label, and nothing else.
        MeaningCase{"LabelInWhiteSpace", "\t ISO8859-2\r\n", kStd, std::nullopt, "iso-8859-2"},
        MeaningCase{"LabelFolded", "iso_8859_15", kStd, "iso-8859-15", "iso-8859-15"},
        MeaningCase{"Csisolatin9", "csisolatin9", kStd, std::nullopt, "iso-8859-15"},
        // Not a label: as by key and alias.
        MeaningCase{"Utf7", "UTF-7", kStd, "utf-7", "utf-7"},
        MeaningCase{"Widestring", "widestring", kStd, "widestring", "widestring"},
        MeaningCase{"Utf32", "UTF-32", kStd, "utf-32", "utf-32"},
        MeaningCase{"Cp1252Folded", "cp-1252", kStd, "windows-1252", "windows-1252"},
        MeaningCase{"Ibm437", "CP437", kStd, "ibm437", "ibm437"},
        MeaningCase{"Iso8859_8IFolded", "ISO_8859-8-I", kStd, "iso-8859-8-i", "iso-8859-8-i"},
        MeaningCase{"Unknown", "x-cp1249", kStd, std::nullopt, std::nullopt}, MeaningCase{"Empty", "", kStd, "", ""},
        // iconv's charset by default, the Standard's under the web meaning.
        MeaningCase{"Iso8859_1", "ISO-8859-1", kStd, "iso-8859-1", "windows-1252"},
        MeaningCase{"Latin1", "latin1", kStd, "iso-8859-1", "windows-1252"},
        MeaningCase{"UsAscii", "us-ascii", kStd, "us-ascii", "windows-1252"},
        MeaningCase{"Ascii", "ascii", kStd, "us-ascii", "windows-1252"},
        MeaningCase{"Iso8859_9", "iso-8859-9", kStd, "iso-8859-9", "windows-1254"},
        MeaningCase{"Latin5", "latin5", kStd, "iso-8859-9", "windows-1254"},
        MeaningCase{"Iso8859_11", "iso-8859-11", kStd, "iso-8859-11", "windows-874"},
        MeaningCase{"Tis620", "TIS-620", kStd, "tis-620", "windows-874"},
        // The registry's windows-1250 refuses the bytes the Standard's reads
        // as C1 controls.
        MeaningCase{"Windows1250", "windows-1250", kStd, "windows-1250", "x-cp1250"},
        MeaningCase{"Cp1250", "cp1250", kStd, "cp-1250", "x-cp1250"},
        MeaningCase{"XCp1250", "x-cp1250", kStd, "x-cp1250", "x-cp1250"},
        MeaningCase{"Windows1252", "Windows-1252", kStd, "windows-1252", "windows-1252"},
        // Where the family has no charset of iconv's meaning (gb2312 is
        // EUC-CN to glibc, ks_c_5601-1987 the bare Korean set to IANA), only
        // the web meaning has one.
        MeaningCase{"Gb2312", "gb2312", kStd, std::nullopt, "gbk"},
        MeaningCase{"KsC5601", "ks_c_5601-1987", kStd, std::nullopt, "euc-kr"},
        MeaningCase{"Windows31J", "windows-31j", kStd, std::nullopt, "shift_jis"},
        MeaningCase{"Big5Hkscs", "big5-hkscs", kStd, std::nullopt, "big5"},
        MeaningCase{"Koi8Ru", "koi8-ru", kStd, std::nullopt, "koi8-u"},
        MeaningCase{"Sjis", "SJIS", kStd, "shift_jis", "shift_jis"},
        MeaningCase{"ShiftJisDash", "shift-jis", kStd, "shift_jis", "shift_jis"},
        MeaningCase{"Cp936", "cp936", kStd, "gbk", "gbk"},
        MeaningCase{"XUserDefined", "x-user-defined", kStd, "x-user-defined", "x-user-defined"},
        MeaningCase{"XMacUkrainian", "x-mac-ukrainian", kStd, std::nullopt, "x-mac-cyrillic"},
        // The labels of the replacement encoding name no charset.
        MeaningCase{"Iso2022Kr", "iso-2022-kr", kStd, std::nullopt, std::nullopt},
        MeaningCase{"HzGb2312", "hz-gb-2312", kStd, std::nullopt, std::nullopt},
        // The registry's names hold no labels of the Standard.
        MeaningCase{"SystemUnicode", "unicode", TCharsetFamily::System, std::nullopt, std::nullopt},
        MeaningCase{"SystemUtf16", "utf-16", TCharsetFamily::System, std::nullopt, std::nullopt},
        MeaningCase{"SystemUtf16le", "utf-16le", TCharsetFamily::System, "widestring", "widestring"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CharsetNames, EachFamilysAliasesAndLabels) {
    EXPECT_EQ(AliasesOf("iso-8859-16", kStd),
              (std::vector<std::string>{"latin10", "l10", "ISO_8859-16:2001", "iso-ir-226"}));
    EXPECT_EQ(AliasesOf("us-ascii", kStd), AliasesOf("us-ascii"));
    // utf-16le is a key of the standard family, not an alias of widestring.
    EXPECT_EQ(AliasesOf("widestring", kStd), std::vector<std::string>{});
    EXPECT_EQ(AliasesOf("utf-16", kStd), std::vector<std::string>{});
    EXPECT_EQ(WebLabelsOf("utf-16be"), (std::vector<std::string>{"unicodefffe", "utf-16be"}));
    EXPECT_EQ(WebLabelsOf("iso-8859-13"), (std::vector<std::string>{"iso-8859-13", "iso8859-13", "iso885913"}));
    // The Standard's windows-1250 and ISO-8859-1 are other charsets.
    EXPECT_EQ(WebLabelsOf("windows-1250"), std::vector<std::string>{});
    EXPECT_EQ(WebLabelsOf("iso-8859-1"), std::vector<std::string>{});
}

struct MimeCase {
    const char* Key;
    std::optional<std::string> System;
    std::optional<std::string> Standard;
};

TEST(CharsetNames, MimeNameOfEachFamilysKeys) {
    const MimeCase cases[] = {
        // The registry's us-ascii writes U+0080 to U+00FF as single bytes.
        {"us-ascii", "ISO-8859-1", "US-ASCII"},
        {"", "ISO-8859-1", "ISO-8859-1"},
        {"iso-8859-2", "ISO-8859-2", "ISO-8859-2"},
        {"cp-1250", "windows-1250", "windows-1250"},
        {"windows-1250", "windows-1250", "windows-1250"},
        {"utf-8", "UTF-8", "UTF-8"},
        {"utf-7", "UTF-7", "UTF-7"},
        {"widestring", "UTF-16LE", "UTF-16LE"},
        {"utf-16", std::nullopt, "UTF-16"},
        {"utf-16be", std::nullopt, "UTF-16BE"},
        {"latin2", std::nullopt, std::nullopt},
        // IANA's preferred MIME names.
        {"x-cp1250", std::nullopt, "windows-1250"},
        {"windows-1252", std::nullopt, "windows-1252"},
        {"ibm866", std::nullopt, "IBM866"},
        {"koi8-u", std::nullopt, "KOI8-U"},
        {"iso-8859-8-i", std::nullopt, "ISO-8859-8-I"},
        {"shift_jis", std::nullopt, "Shift_JIS"},
        {"big5", std::nullopt, "Big5"},
        {"euc-kr", std::nullopt, "EUC-KR"},
        {"gbk", std::nullopt, "GBK"},
        {"iso-2022-jp", std::nullopt, "ISO-2022-JP"},
        {"utf-32le", std::nullopt, "UTF-32LE"},
        {"ibm852", std::nullopt, "IBM852"},
        {"tis-620", std::nullopt, "TIS-620"},
    };
    for (const MimeCase& c : cases) {
        EXPECT_EQ(MimeNameOf(c.Key, TCharsetFamily::System).value_or("(none)"), c.System.value_or("(none)")) << c.Key;
        EXPECT_EQ(MimeNameOf(c.Key, kStd).value_or("(none)"), c.Standard.value_or("(none)")) << c.Key;
    }
    // Every row has a label that a mail reader finds a charset for.
    for (const std::string_view key : StandardCharsetKeys()) {
        const std::string mime = MimeNameOf(key, kStd).value_or("");
        EXPECT_FALSE(mime.empty()) << key;
        EXPECT_TRUE(ResolveCharsetName(mime, kStd, TNameMeaning::Web).has_value()) << key << ": " << mime;
    }
}

// In the standard family "utf-16le" is a key of its own, no alias of
// widestring: each alias listed leads to its key there.
TEST(CharsetNames, StandardAliasesLeadToTheirKey) {
    EXPECT_EQ(AliasesOf("widestring", TCharsetFamily::Standard), std::vector<std::string>{});
    EXPECT_EQ(AliasesOf("utf-16le", TCharsetFamily::Standard), std::vector<std::string>{});
    EXPECT_EQ(AliasesOf("iso-8859-16", TCharsetFamily::Standard),
              (std::vector<std::string>{"latin10", "l10", "ISO_8859-16:2001", "iso-ir-226"}));
    EXPECT_EQ(AliasesOf("widestring", TCharsetFamily::System), std::vector<std::string>{"utf-16le"});
    for (const std::string_view key : StandardCharsetKeys()) {
        for (const std::string& alias : AliasesOf(key, TCharsetFamily::Standard)) {
            EXPECT_EQ(ResolveCharsetName(alias, TCharsetFamily::Standard), std::optional<std::string>(key)) << alias;
        }
    }
}

}  // namespace
}  // namespace wrenfold
