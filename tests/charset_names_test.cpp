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
    std::optional<std::string> ExpectedKey;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.Name << ": [" << Hex(c.Given) << "]"; }

class ResolveCharsetNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ResolveCharsetNameTest, GivesTheKeyOrNothing) {
    const NameCase& c = GetParam();
    const std::optional<std::string> key = ResolveCharsetName(c.Given);
    EXPECT_EQ(key.value_or("(nothing)"), c.ExpectedKey.value_or("(nothing)"));
}

INSTANTIATE_TEST_SUITE_P(Keys, ResolveCharsetNameTest,
                         ::testing::Values(NameCase{"KeyAsItIs", "iso-8859-2", "iso-8859-2"},
                                           NameCase{"KeyInCapitals", "UTF-8", "utf-8"}, NameCase{"EmptyKey", "", ""},
                                           NameCase{"WideStringKey", "WideString", "widestring"}),
                         [](const auto& info) { return std::string(info.param.Name); });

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
    for (const char* name : {"utf8", "latin1", "ascii", "utf-16le", "iso88592", "UTF_8"}) {
        EXPECT_EQ(NewCharReader(name), nullptr) << name;
        EXPECT_EQ(NewCharWriter(name), nullptr) << name;
    }
}

TEST(CharsetNames, AliasesOfAKeyInTableOrder) {
    EXPECT_EQ(AliasesOf("iso-8859-16"), (std::vector<std::string>{"latin10", "l10", "ISO_8859-16:2001", "iso-ir-226"}));
    EXPECT_EQ(AliasesOf("widestring"), std::vector<std::string>{"utf-16le"});
    EXPECT_EQ(AliasesOf("iso-8859-11"), std::vector<std::string>{});
    EXPECT_EQ(AliasesOf(""), std::vector<std::string>{});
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
