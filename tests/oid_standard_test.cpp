// The standard OID catalog: look-ups by OID and by name, against literal
// entries and against a plain search of every row, and apart from the
// system's table.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "oid/oid_names.h"
#include "oid/standard.h"

namespace wrenfold {
namespace {

struct OidCase {
    const char* Oid;
    const char* Name;  // null: not in the catalog
};

// Names as `openssl asn1parse` shows them, and the RFCs' for OIDs that
// OpenSSL does not name.
TEST(StandardOidCatalog, NamesOfOids) {
    const OidCase kCases[] = {
        {"1.2.840.113549.1.1.11", "sha256WithRSAEncryption"},
        {"2.16.840.1.101.3.4.2.1", "sha256"},
        {"1.3.101.112", "ED25519"},
        {"1.2.840.10045.4.3.2", "ecdsa-with-SHA256"},
        {"2.5.29.15", "X509v3 Key Usage"},
        {"1.3.6.1.5.5.7.48.1", "OCSP"},
        // OpenSSL lists 1.3 twice; the name it shows is the later one's.
        {"1.3", "org"},
        {"1", "iso"},
        {"1.2.840.113549.1.9.52", "id-aa-CMSAlgorithmProtection"},
        {"1.3.6.1.5.5.7.6.32", "id-ecdsa-with-shake128"},
        {"1.2.840.113549.1.1.11.0", nullptr},
        {"1.2.840.113549.1.1.", nullptr},
        {"01.2.840.113549.1.1.11", nullptr},
        {"", nullptr},
    };
    for (const OidCase& c : kCases) {
        const TStandardOid* entry = FindStandardOid(c.Oid);
        if (c.Name == nullptr) {
            EXPECT_EQ(entry, nullptr) << c.Oid;
            continue;
        }
        ASSERT_NE(entry, nullptr) << c.Oid;
        EXPECT_EQ(entry->Name, c.Name) << c.Oid;
        EXPECT_EQ(entry->Oid, c.Oid);
    }
}

TEST(StandardOidCatalog, OidsOfNames) {
    const OidCase kCases[] = {
        {"1.2.840.113549.1.1.11", "RSA-SHA256"},
        {"1.2.840.113549.1.1.11", "sha256WithRSAEncryption"},
        {"1.2.840.113549.1.1.11", "SHA256WITHRSAENCRYPTION"},
        {"1.3.101.112", "id-Ed25519"},
        {"1.3.101.112", "ed25519"},
        {"2.5.29.15", "id-ce-keyUsage"},
        {"2.5.29.15", "keyUsage"},
        {"1.2.840.113549.1.9.1", "pkcs-9-at-emailAddress"},
        {"1.3", "identified-organization"},
        // Names that differ in letter case alone, each exactly so.
        {"0.9.2342.19200300.100.1.3", "mail"},
        {"1.3.6.1.7", "Mail"},
        {"0.9.2342.19200300.100.1.1", "UID"},
        {"0.9.2342.19200300.100.1.44", "uid"},
        {nullptr, "MAIL"},
        {nullptr, "Uid"},
        {nullptr, "id-ce-keyUsage "},
        {nullptr, "RSA-SHA2"},
        {nullptr, ""},
    };
    for (const OidCase& c : kCases) {
        const TStandardOid* entry = FindStandardOidByName(c.Name);
        if (c.Oid == nullptr) {
            EXPECT_EQ(entry, nullptr) << c.Name;
            continue;
        }
        ASSERT_NE(entry, nullptr) << c.Name;
        EXPECT_EQ(entry->Oid, c.Oid) << c.Name;
    }
}

std::vector<std::string> NamesOf(const TStandardOid& entry) {
    std::vector<std::string> names;
    for (const std::string_view name : {entry.Name, entry.ShortName, entry.RfcName, entry.Also}) {
        if (!name.empty()) names.emplace_back(name);
    }
    return names;
}

std::string Lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The indexes against a plain search of the rows: every OID and every
// name of every row leads to its row, and a name in capitals to the one
// row that holds it in any letter case.
TEST(StandardOidCatalog, IndexesAgreeWithASearchOfTheRows) {
    const auto rows = StandardOids();
    ASSERT_GT(rows.size(), 1100u);
    std::map<std::string, std::set<const TStandardOid*>> byLowered;
    std::set<std::string> spelt;
    for (const TStandardOid& entry : rows) {
        for (const std::string& name : NamesOf(entry)) {
            byLowered[Lowered(name)].insert(&entry);
            spelt.insert(name);
        }
    }
    std::set<std::string_view> oids;
    for (const TStandardOid& entry : rows) {
        EXPECT_TRUE(oids.insert(entry.Oid).second) << "twice: " << entry.Oid;
        EXPECT_EQ(FindStandardOid(entry.Oid), &entry) << entry.Oid;
        EXPECT_FALSE(entry.Name.empty()) << entry.Oid;
        for (const std::string& name : NamesOf(entry)) {
            EXPECT_EQ(FindStandardOidByName(name), &entry) << name;
            std::string upper = name;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (spelt.count(upper) != 0) continue;
            const std::set<const TStandardOid*>& holders = byLowered[Lowered(name)];
            EXPECT_EQ(FindStandardOidByName(upper), holders.size() == 1 ? &entry : nullptr) << upper;
        }
    }
}

// The catalog stands beside the system's table and changes nothing in it.
TEST(StandardOidCatalog, SystemTableStaysAsItIs) {
    EXPECT_EQ(NameForOid("1.3.101.112"), std::nullopt);
    EXPECT_EQ(NameForOid("1.2.840.113549.1.1.11"), std::nullopt);
    EXPECT_EQ(NameForOid("1.2.840.113549.1.1.1"), std::optional<std::string>("rsaEncryption"));
    EXPECT_EQ(OidForName("sha256WithRSAEncryption"), std::nullopt);
    ASSERT_NE(OidToName, nullptr);
    EXPECT_EQ(OidToName->Count(), 521);
    EXPECT_EQ(NameToOid->Count(), 485);
}

}  // namespace
}  // namespace wrenfold
