// The OID look-up lists as the load section leaves them, and the index
// lookups on top of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/exception.h"
#include "oid/oid_names.h"
#include "plugin/sections.h"
#include "test_support.h"
#include "tool_run.h"

namespace wrenfold {
namespace {

// `std::tolower` is defined only for values that fit an unsigned char, or EOF. A plain `char` may
// be signed, so a byte such as 0xC4 would go in negative without the cast. The text is taken by
// value, so the caller's string keeps its spelling. The other helpers use this as their one notion
// of "the same key".
std::string Folded(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Turns "rsaEncryption" into "RSAeNCRYPTION". Such a probe differs from the stored key at every
// letter, which an all-lower or all-upper probe need not do. Digits and full stops come through
// unchanged, so a dotted OID stays as it was.
std::string SwappedCase(std::string text) {
    for (char& c : text) {
        const auto u = static_cast<unsigned char>(c);
        c = static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
    }
    return text;
}

// The two readings of a table row, worked out here rather than by the
// library, so that the expectations do not lean on the code under test.
std::string DottedOidOfRow(std::int32_t row) {
    // `row` counts from 0 here, unlike the row numbers in the case tables. The table parts the
    // arcs with spaces, so "1 2 840 113549 1 1 1" becomes "1.2.840.113549.1.1.1". The replacement
    // works on a copy and leaves the table alone.
    std::string oid = OidNameTable[row].Oid;
    std::replace(oid.begin(), oid.end(), ' ', '.');
    return oid;
}

std::string NameOfRow(std::int32_t row) { return OidNameTable[row].Name; }

// Picks one of the two lists, named by its direction from key to value. The enumerators share
// their names with the global list pointers; being scoped, they do not hide them.
enum class Side { OidToName, NameToOid };

std::string KeyOfRow(Side side, std::int32_t row) {
    return side == Side::OidToName ? DottedOidOfRow(row) : NameOfRow(row);
}

// The mirror of KeyOfRow: what is the key on one side is the value on the other, so a row stands
// for one entry in each list.
std::string ValueOfRow(Side side, std::int32_t row) {
    return side == Side::OidToName ? NameOfRow(row) : DottedOidOfRow(row);
}

// Reads the global pointer at every call instead of keeping it, because unloading the section sets
// it to null and reloading sets it anew. Null is therefore a possible result, and callers must
// check it before use.
const TStringList* ListOf(Side side) { return side == Side::OidToName ? OidToName : NameToOid; }

// An unknown key gives `std::nullopt`. With the section unloaded, the call throws instead.
std::optional<std::string> IndexLookup(Side side, const std::string& key) {
    return side == Side::OidToName ? NameForOid(key) : OidForName(key);
}

// 1-based rows whose key matches `key` without case.
std::vector<std::int32_t> RowsWithKey(Side side, const std::string& key) {
    std::vector<std::int32_t> rows;
    for (std::int32_t row = 0; row < OidNameTableCount; ++row) {
        // The loop counts from 0 and the result from 1, to match the rows in `kRepeatedKeys`.
        // Whoever passes a result back to KeyOfRow or ValueOfRow must take 1 off again.
        if (Folded(KeyOfRow(side, row)) == Folded(key)) rows.push_back(row + 1);
    }
    return rows;
}

// The place an entry should have: the number of distinct keys that turned up
// in the table before this key first did.
std::int32_t ExpectedPlace(Side side, const std::string& key) {
    // Holds folded keys, so a repeat adds nothing and later places move up by one. The OID of rows
    // 261 and 262 shows it: 260 rows come before it, row 26 among them repeats row 21, and so the
    // place is 259.
    std::set<std::string> seen;
    for (std::int32_t row = 0; row < OidNameTableCount; ++row) {
        const std::string folded = Folded(KeyOfRow(side, row));
        if (folded == Folded(key)) return static_cast<std::int32_t>(seen.size());
        seen.insert(folded);
    }
    // The key is nowhere in the table. No list index is negative, so the caller's check catches
    // it.
    return -1;
}

class OidListsTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests on this
    // fixture can dereference both lists without checking again.
    void SetUp() override {
        ASSERT_NE(OidToName, nullptr);
        ASSERT_NE(NameToOid, nullptr);
    }
};

TEST_F(OidListsTest, OneEntryPerDistinctKey) {
    // Both numbers fit one table of 524 rows. Three OIDs come up twice, which leaves 521. The
    // repeated names in `kRepeatedKeys` take up 39 rows beyond their first ones, which leaves 485.
    // A row added to the table changes these counts unless its key is a repeat on that side.
    EXPECT_EQ(OidToName->Count(), 521);
    EXPECT_EQ(NameToOid->Count(), 485);
}

TEST_F(OidListsTest, FirstAndLastEntriesOfOidToName) {
    ASSERT_GT(OidToName->Count(), 0);
    EXPECT_EQ(OidToName->Strings(0), "0.9.2342.19200300.100.1.25=domainComponent");
    // A new key goes to the end and a repeated one stays where it was, so the last entry belongs
    // to the last row that brought in a new OID, which need not be the last row of the table.
    EXPECT_EQ(OidToName->Strings(OidToName->Count() - 1), "2.54.1775.99=set-data");
}

struct RepeatedKeyCase {
    Side List;
    const char* KeptKey;  // in the letter case of the last row that set it
    // Counted from 1 and in ascending order, as RowsWithKey returns them. The first row fixes the
    // entry's place, the last one its spelling and value.
    std::vector<std::int32_t> Rows;
    const char* KeptValue;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the case
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const RepeatedKeyCase& c, std::ostream* os) {
    *os << '"' << c.KeptKey << "\" [" << testing_support::Hex(c.KeptKey) << "]";
}

// Each key stands here once per side, with all of its rows. "des-3" is on both sides because rows
// 261 and 262 agree in OID and name alike. A repeat added to the table needs a case here, or
// RepeatedKeysAreExactlyTheKnownOnes fails.
const std::vector<RepeatedKeyCase> kRepeatedKeys = {
    {Side::OidToName, "1.2.840.10045.1.2", {21, 26}, "public-key-type"},
    {Side::OidToName, "1.3.36.3.1.3", {261, 262}, "des-3"},
    {Side::OidToName, "2.16.840.1.113730.2.5", {424, 425}, "netscape-cert-sequence"},

    {Side::NameToOid, "dsa", {17, 232}, "1.3.14.3.2.12"},
    {Side::NameToOid, "dsaWithSHA1", {18, 247}, "1.3.14.3.2.27"},
    {Side::NameToOid, "ecPublicKey", {27, 29}, "1.2.840.10045.2.1"},
    {Side::NameToOid, "md4WithRSAEncryption", {48, 223}, "1.3.14.3.2.4"},
    {Side::NameToOid, "contentType", {73, 434}, "2.23.42.0"},
    {Side::NameToOid, "encryptionAlgorithm", {156, 255}, "1.3.36.3.1"},
    {Side::NameToOid, "spcLink", {175, 178, 181}, "1.3.6.1.4.1.311.2.1.28"},
    {Side::NameToOid, "serverGatedCrypto", {186, 428}, "2.16.840.1.113730.4.1"},
    {Side::NameToOid, "sha", {219, 238}, "1.3.14.3.2.18"},
    {Side::NameToOid, "rsa", {220, 283, 347}, "2.5.8.1.1"},
    {Side::NameToOid, "algorithm", {254, 457}, "2.23.42.4"},
    {Side::NameToOid, "des-3", {261, 262}, "1.3.36.3.1.3"},
    {Side::NameToOid, "attribute", {291, 453}, "2.23.42.3"},
    {Side::NameToOid, "policy", {292, 458}, "2.23.42.5"},
    {Side::NameToOid, "api", {293, 296}, "1.3.36.7"},
    {Side::NameToOid, "crossCertificatePair", {339, 344}, "2.5.4.58"},
    {Side::NameToOid, "givenName", {340, 341, 441}, "2.23.42.2.1"},
    {Side::NameToOid, "authorityKeyIdentifier", {348, 382}, "2.5.29.35"},
    {Side::NameToOid, "certificatePolicies", {350, 379}, "2.5.29.32"},
    {Side::NameToOid, "subjectAltName", {354, 364}, "2.5.29.17"},
    {Side::NameToOid, "issuerAltName", {355, 365}, "2.5.29.18"},
    {Side::NameToOid, "basicConstraints", {357, 360, 366}, "2.5.29.19"},
    {Side::NameToOid, "nameConstraints", {358, 377}, "2.5.29.30"},
    {Side::NameToOid, "policyConstraints", {359, 381, 383}, "2.5.29.36"},
    {Side::NameToOid, "cRLDistributionPoints", {372, 378}, "2.5.29.31"},
    {Side::NameToOid, "issuingDistributionPoint", {373, 375}, "2.5.29.28"},
    {Side::NameToOid, "Unknown Verisign extension", {429, 430}, "2.16.840.1.113733.1.6.6"},
    {Side::NameToOid, "Unknown Verisign policy qualifier", {432, 433}, "2.16.840.1.113733.1.7.1.1.2"},
    {Side::NameToOid, "hashedRootKey", {462, 518}, "2.54.1775.2"},
    {Side::NameToOid, "certificateType", {463, 519}, "2.54.1775.3"},
    {Side::NameToOid, "merchantData", {464, 520}, "2.54.1775.4"},
    {Side::NameToOid, "cardCertRequired", {465, 521}, "2.54.1775.5"},
    {Side::NameToOid, "tunneling", {466, 522}, "2.54.1775.6"},
    {Side::NameToOid, "setQualifier", {468, 523}, "2.54.1775.7"},
};

class OidRepeatedKeyTest : public ::testing::TestWithParam<RepeatedKeyCase> {};

// First checks the case against the table, then the list against the case. A wrong row number thus
// fails as an error in the expectations and is not mistaken for a fault in the list.
TEST_P(OidRepeatedKeyTest, LastRowWinsAtThePlaceOfTheFirst) {
    const RepeatedKeyCase& c = GetParam();
    const TStringList* list = ListOf(c.List);
    ASSERT_NE(list, nullptr);

    // The table itself holds the key at exactly these rows.
    ASSERT_EQ(RowsWithKey(c.List, c.KeptKey), c.Rows);
    // RowsWithKey ignores letter case, so the exact spelling of the last row needs a check of its
    // own. For "dsaWithSHA1" that is row 247, not row 18, which spells it differently. The -1 goes
    // back to counting from 0.
    ASSERT_EQ(KeyOfRow(c.List, c.Rows.back() - 1), c.KeptKey);
    ASSERT_EQ(ValueOfRow(c.List, c.Rows.back() - 1), c.KeptValue);

    const std::int32_t place = ExpectedPlace(c.List, c.KeptKey);
    ASSERT_GE(place, 0);
    // Fatal on purpose: `Strings` is called with this place next, and it must not be reached with
    // an index outside the list.
    ASSERT_LT(place, list->Count());
    // Compares the whole stored text, which shows that the later row replaced the key's spelling
    // along with the value.
    EXPECT_EQ(list->Strings(place), std::string(c.KeptKey) + "=" + c.KeptValue);
    EXPECT_EQ(list->IndexOfName(c.KeptKey), place);
    EXPECT_EQ(IndexLookup(c.List, c.KeptKey), std::optional<std::string>(c.KeptValue));
    // The folded key must lead to the same entry, though the list keeps the spelling of the last
    // row.
    EXPECT_EQ(IndexLookup(c.List, Folded(c.KeptKey)), std::optional<std::string>(c.KeptValue));
}

INSTANTIATE_TEST_SUITE_P(Keys, OidRepeatedKeyTest, ::testing::ValuesIn(kRepeatedKeys),
                         [](const auto& info) { return testing_support::CaseName(info.index, info.param.KeptKey); });

// The cases above must be every repeat there is, on both sides; a row lost
// or garbled in the table shows up here.
TEST(OidTableTest, RepeatedKeysAreExactlyTheKnownOnes) {
    for (const Side side : {Side::OidToName, Side::NameToOid}) {
        std::map<std::string, std::int32_t> uses;
        // `operator[]` starts a new key at zero, so one pass counts them all. Only the static
        // table is read, so this test does not depend on the section being loaded.
        for (std::int32_t row = 0; row < OidNameTableCount; ++row) ++uses[Folded(KeyOfRow(side, row))];
        std::set<std::string> repeated;
        for (const auto& [key, count] : uses) {
            if (count > 1) repeated.insert(key);
        }
        std::set<std::string> known;
        for (const RepeatedKeyCase& c : kRepeatedKeys) {
            if (c.List == side) known.insert(Folded(c.KeptKey));
        }
        // Equality of the sets works both ways: a repeat missing from the cases fails, and so does
        // a case whose key no longer repeats.
        EXPECT_EQ(repeated, known) << (side == Side::OidToName ? "OIDs" : "names");
    }
}

TEST(OidTableTest, RowsAreWellFormed) {
    for (std::int32_t row = 0; row < OidNameTableCount; ++row) {
        const std::string oid = OidNameTable[row].Oid;
        const std::string name = OidNameTable[row].Name;
        SCOPED_TRACE("row " + std::to_string(row + 1) + ": " + oid + " / " + name);
        ASSERT_FALSE(oid.empty());
        EXPECT_NE(oid.front(), ' ');
        EXPECT_NE(oid.back(), ' ');
        // Two spaces in a row would turn into an empty arc: "1  2" would become "1..2".
        EXPECT_EQ(oid.find("  "), std::string::npos);
        EXPECT_EQ(oid.find_first_not_of("0123456789 "), std::string::npos);
        ASSERT_FALSE(name.empty());
        // The lists store "key=value" and the key ends at "=". A name holding one would be cut
        // short as a key in NameToOid.
        EXPECT_EQ(name.find('='), std::string::npos);
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -."),
                  std::string::npos);
    }
}

struct LookupCase {
    Side List;
    const char* Key;
    // `std::nullopt` means that the key must not be found.
    std::optional<std::string> Value;
};

void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << '"' << c.Key << "\" [" << testing_support::Hex(c.Key) << "]";
}

// Most misses are near misses, one character away from a real key, to catch a search that trims,
// matches prefixes or skips punctuation. Take care when editing the byte escapes: a hex escape
// runs on over every hex digit that follows, so "\xC4n" works only because "n" is not one.
const std::vector<LookupCase> kLookups = {
    // Letter case does not count ...
    {Side::NameToOid, "dsawithsha1", "1.3.14.3.2.27"},
    {Side::NameToOid, "DSAWITHSHA1", "1.3.14.3.2.27"},
    {Side::NameToOid, "RSAencryption", "1.2.840.113549.1.1.1"},
    // ... but hyphens, spaces and full stops do.
    {Side::NameToOid, "publicKeyType", "1.2.840.10045.2"},
    {Side::NameToOid, "public-key-type", "1.2.840.10045.1.2"},
    {Side::NameToOid, "publickey-type", std::nullopt},
    {Side::NameToOid, "sha1withRSAEncryption", "1.2.840.113549.1.1.5"},
    {Side::NameToOid, "sha-1WithRSAEncryption", "1.3.14.3.2.29"},
    {Side::NameToOid, "sha1-WithRSAEncryption", std::nullopt},
    {Side::NameToOid, "Unknown Verisign extension", "2.16.840.1.113733.1.6.6"},
    {Side::NameToOid, "unknown verisign EXTENSION", "2.16.840.1.113733.1.6.6"},
    {Side::NameToOid, "Unknown  Verisign extension", std::nullopt},
    {Side::NameToOid, "UnknownVerisign extension", std::nullopt},
    {Side::NameToOid, "X.500-Algorithms", "2.5.8"},
    {Side::NameToOid, "x.500-algorithms", "2.5.8"},
    {Side::NameToOid, "X500-Algorithms", std::nullopt},
    {Side::NameToOid, "X 500-Algorithms", std::nullopt},
    // Misspelt names are the keys; the correct spellings are not.
    {Side::NameToOid, "md4WitRSA", "1.3.14.3.2.2"},
    {Side::NameToOid, "spcPelmageData", "1.3.6.1.4.1.311.2.1.15"},
    {Side::NameToOid, "spcPeImageData", std::nullopt},
    {Side::NameToOid, "preferredDeliveryMehtod", "2.5.4.28"},
    {Side::NameToOid, "preferredDeliveryMethod", std::nullopt},
    {Side::NameToOid, "pkcs-12BadIds", "1.2.840.113549.1.12.10.1"},
    // The key is the whole text before "=", nothing more or less.
    {Side::NameToOid, "rsaEncryption ", std::nullopt},
    {Side::NameToOid, " rsaEncryption", std::nullopt},
    {Side::NameToOid, "rsaEncryptio", std::nullopt},
    {Side::NameToOid, "rsaEncryption=1.2.840.113549.1.1.1", std::nullopt},
    {Side::NameToOid, "", std::nullopt},
    // Dotted OIDs: the full stops and every arc count.
    {Side::OidToName, "1.2.840.113549.1.1.1", "rsaEncryption"},
    {Side::OidToName, "0.9.2342.19200300.100.1.25", "domainComponent"},
    {Side::OidToName, "2.5.8", "X.500-Algorithms"},
    {Side::OidToName, "1 2 840 113549 1 1 1", std::nullopt},
    {Side::OidToName, "1.2.840.113549", std::nullopt},
    {Side::OidToName, "1.2.840.113549.1.1.1.0", std::nullopt},
    {Side::OidToName, "1.2.840.113549.1.1.1.", std::nullopt},
    {Side::OidToName, "1.2.840.113549.1.1.10", std::nullopt},
    {Side::OidToName, "1.2.840.10045.1.2", "public-key-type"},
    {Side::OidToName, "", std::nullopt},
    {Side::OidToName, "=", std::nullopt},
    // Bytes outside ASCII take the list's own search.
    {Side::NameToOid, "rsa\xC4ncryption", std::nullopt},
    {Side::OidToName, "1.2.840.113549.1.1.1\xA0", std::nullopt},
};

class OidLookupTest : public ::testing::TestWithParam<LookupCase> {};

// Puts the same question to the index and to the list's own search, each against the written
// expectation, so that an error common to both still shows.
TEST_P(OidLookupTest, IndexFindsTheListsEntry) {
    const LookupCase& c = GetParam();
    const TStringList* list = ListOf(c.List);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(IndexLookup(c.List, c.Key), c.Value);

    const std::int32_t index = list->IndexOfName(c.Key);
    if (c.Value) {
        // Must stop the test when the key is missing, since -1 is no index to hand to
        // `ValueFromIndex`.
        ASSERT_GE(index, 0);
        EXPECT_EQ(list->ValueFromIndex(index), *c.Value);
    } else {
        EXPECT_EQ(index, -1);
    }
}

// gtest wants test names that are unique and made of letters, digits and underscores. The keys
// here include an empty one and pairs differing only in letter case, so the index goes into the
// name too.
INSTANTIATE_TEST_SUITE_P(Keys, OidLookupTest, ::testing::ValuesIn(kLookups),
                         [](const auto& info) { return testing_support::CaseName(info.index, info.param.Key); });

TEST_F(OidListsTest, EntryFromAnEarlierRowTakesTheLaterSpelling) {
    // Row 18 put "dsaWithSha1" in; row 247 rewrote it.
    const std::int32_t index = NameToOid->IndexOfName("dsawithsha1");
    // ExpectedPlace ignores letter case and stops at row 18. The 17 names before it are all
    // distinct, so the place is 17.
    ASSERT_EQ(index, ExpectedPlace(Side::NameToOid, "dsaWithSha1"));
    EXPECT_EQ(NameToOid->Strings(index), "dsaWithSHA1=1.3.14.3.2.27");
    EXPECT_EQ(NameToOid->IndexOfName("dsaWithSha1"), index);
}

TEST_F(OidListsTest, KeysDifferingOnlyInHyphensAreSeparateEntries) {
    const std::pair<const char*, const char*> pairs[] = {
        {"publicKeyType", "public-key-type"},
        {"sha1withRSAEncryption", "sha-1WithRSAEncryption"},
    };
    for (const auto& [a, b] : pairs) {
        const std::int32_t ia = NameToOid->IndexOfName(a);
        const std::int32_t ib = NameToOid->IndexOfName(b);
        EXPECT_EQ(ia, ExpectedPlace(Side::NameToOid, a)) << a;
        EXPECT_EQ(ib, ExpectedPlace(Side::NameToOid, b)) << b;
        EXPECT_NE(ia, ib) << a << " / " << b;
        // Compares the optionals themselves. Had both look-ups missed, they would be equal and the
        // check would fail, so it also shows that at least one name was found.
        EXPECT_NE(OidForName(a), OidForName(b)) << a << " / " << b;
    }
}

// Every key, in three letter cases, and the index must land on the entry a
// front-to-back search of the list finds.
TEST_F(OidListsTest, IndexAgreesWithLinearSearchForEveryKey) {
    for (const Side side : {Side::OidToName, Side::NameToOid}) {
        const TStringList* list = ListOf(side);
        for (std::int32_t i = 0; i < list->Count(); ++i) {
            const std::string key = list->Names(i);
            for (const std::string& probe : {key, Upper(key), SwappedCase(key)}) {
                SCOPED_TRACE(probe);
                // Expecting exactly `i` also proves the keys distinct without regard to case: a
                // second entry with the same key would be found at the first one's index.
                ASSERT_EQ(list->IndexOfName(probe), i);
                EXPECT_EQ(IndexLookup(side, probe), std::optional<std::string>(list->ValueFromIndex(i)));
            }
        }
    }
}

TEST_F(OidListsTest, EveryRowIsFoundWithItsFinalValue) {
    for (const Side side : {Side::OidToName, Side::NameToOid}) {
        std::map<std::string, std::string> last;
        for (std::int32_t row = 0; row < OidNameTableCount; ++row) {
            // Later rows overwrite earlier ones, which leaves the last row's value under each
            // folded key, the same rule the lists must follow.
            last[Folded(KeyOfRow(side, row))] = ValueOfRow(side, row);
        }
        for (std::int32_t row = 0; row < OidNameTableCount; ++row) {
            const std::string key = KeyOfRow(side, row);
            // Rows that were overridden are looked up too, and must give the later value: "dsa"
            // from row 17 has to yield "1.3.14.3.2.12", which row 232 set.
            EXPECT_EQ(IndexLookup(side, key), std::optional<std::string>(last[Folded(key)])) << key;
        }
    }
}

// Puts the sections back to loaded-once, as main left them, even when an
// assertion ends the test early.
class RestoreLoadedOnce {
public:
    // The count is -1 when loaded once, lower when loads are nested and 0 when unloaded. From -2
    // one unload leads back to -1; from 0 one load does. At -1 neither line acts, so a test that
    // ran to its end is left alone.
    ~RestoreLoadedOnce() {
        while (LoadCount(Section::OidNames) < -1) RunUnloadSection(Section::OidNames);
        if (LoadCount(Section::OidNames) == 0) RunLoadSection(Section::OidNames);
    }
};

TEST(OidSectionsTest, NestedLoadsNeedAsManyUnloadsAndReloadRebuilds) {
    ASSERT_EQ(LoadCount(Section::OidNames), -1);
    // Declared after the check of the starting count, so it exists only once that state is
    // confirmed. Its destructor also runs when a later ASSERT returns early. The lists are global,
    // and other tests in this process need them loaded.
    RestoreLoadedOnce restore;
    const TStringList* before = OidToName;
    RunLoadSection(Section::OidNames);  // nested: must not build a second time
    // An unchanged pointer shows that the nested load kept the existing list. This comparison is
    // of use only until the last unload: a rebuilt list might get the same address, so the reload
    // below is judged by counts and look-ups.
    EXPECT_EQ(OidToName, before);
    RunUnloadSection(Section::OidNames);  // undoes the nested load only
    EXPECT_EQ(OidToName, before);
    EXPECT_EQ(NameForOid("1.2.840.113549.1.1.1"), std::optional<std::string>("rsaEncryption"));

    // Matches the original load, the only one still open, so this time the lists must go.
    RunUnloadSection(Section::OidNames);
    EXPECT_EQ(OidToName, nullptr);
    EXPECT_EQ(NameToOid, nullptr);
    // Unloaded, a look-up says so rather than "no such OID".
    EXPECT_THROW(NameForOid("1.2.840.113549.1.1.1"), Exception);
    EXPECT_THROW(OidForName("rsaEncryption"), Exception);

    RunLoadSection(Section::OidNames);
    ASSERT_NE(OidToName, nullptr);
    ASSERT_NE(NameToOid, nullptr);
    EXPECT_EQ(OidToName->Count(), 521);
    EXPECT_EQ(NameToOid->Count(), 485);
    EXPECT_EQ(NameForOid("1.2.840.113549.1.1.1"), std::optional<std::string>("rsaEncryption"));
    EXPECT_EQ(OidForName("RSAENCRYPTION"), std::optional<std::string>("1.2.840.113549.1.1.1"));
}

// wrenfold-oid reports a failure on one line whatever its ARG holds: a line
// end or a terminal's escape in the ARG must not break or steer the report,
// and an empty ARG still shows.
TEST(OidToolMessages, ControlBytesInAnArgStayOnTheFailuresLine) {
    // Status 1 goes with a name or OID that was not found, 2 with an option that is not known.
    // Control bytes are expected as a backslash, "x" and two upper-case hex digits, so a line feed
    // shows as \x0A. The first case tries to forge a second report line of its own.
    const struct {
        std::vector<std::string> Args;
        int Status;
        std::string Err;
    } kCases[] = {
        {{"abc\nwrenfold-oid: fine"}, 1, "wrenfold-oid: abc\\x0Awrenfold-oid: fine: unknown name\n"},
        {{"--oid", "1.2\n3"}, 1, "wrenfold-oid: 1.2\\x0A3: unknown OID\n"},
        {{"-\x1B[2J"}, 2, "wrenfold-oid: -\\x1B[2J: unknown option (see wrenfold-oid -h)\n"},
        // An empty ARG shows as '', not as nothing between two colons.
        {{""}, 1, "wrenfold-oid: '': unknown name\n"},
        {{"--oid", ""}, 1, "wrenfold-oid: '': unknown OID\n"},
    };
    testing_support::TempDir dir;
    for (const auto& c : kCases) {
        // The argument under test is the last one in every case, behind "--oid" where that is
        // given.
        SCOPED_TRACE(testing_support::Hex(c.Args.back()));
        const testing_support::ToolResult result = testing_support::RunTool("wrenfold-oid", c.Args, "", dir.Path());
        EXPECT_EQ(result.Status, c.Status);
        // Compared in hex so that a stray control byte is readable in the failure message and does
        // not act on the terminal through the compared values; the raw text is added behind them.
        EXPECT_EQ(testing_support::Hex(result.Err), testing_support::Hex(c.Err)) << result.Err;
    }
}

}  // namespace
}  // namespace wrenfold
