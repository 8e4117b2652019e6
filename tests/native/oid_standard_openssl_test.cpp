// The standard OID catalog against OpenSSL on this machine: every object
// that `openssl list -objects` gives is in it under the same names, and
// `openssl asn1parse` shows every OID of the catalog by the catalog's name.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "oid/standard.h"
#include "openssl_peer.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::RunOpenssl;
using testing_support::TempDir;

bool HasName(const TStandardOid& entry, std::string_view name) {
    return entry.Name == name || entry.ShortName == name || entry.RfcName == name || entry.Also == name;
}

// "SN = LN, OID" or, where the two are one, "SN = OID"; a long name may
// hold ", " itself, so the OID is what follows the last one.
TEST(StandardOidCatalogVsOpenssl, EveryListedObjectIsInTheCatalog) {
    WRENFOLD_NEED_OPENSSL();
    TempDir dir;
    std::istringstream lines(RunOpenssl({"list", "-objects"}, dir.Path()));
    int objects = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find(" = ");
        if (equals == std::string::npos) continue;
        const std::string shortName = line.substr(0, equals);
        std::string rest = line.substr(equals + 3);
        const std::size_t comma = rest.rfind(", ");
        const std::string oid = comma == std::string::npos ? rest : rest.substr(comma + 2);
        const std::string longName = comma == std::string::npos ? "" : rest.substr(0, comma);
        if (oid.find_first_not_of("0123456789.") != std::string::npos) continue;  // an object without an OID
        ++objects;
        const TStandardOid* entry = FindStandardOid(oid);
        // The listing cuts long OIDs short after 25 characters, ending them
        // with "."; the name then tells which entry it means.
        if (!oid.empty() && oid.back() == '.') {
            entry = FindStandardOidByName(shortName);
            ASSERT_NE(entry, nullptr) << line;
            EXPECT_EQ(entry->Oid.substr(0, oid.size()), oid) << line;
        }
        ASSERT_NE(entry, nullptr) << line;
        EXPECT_TRUE(HasName(*entry, shortName)) << line;
        if (!longName.empty()) {
            EXPECT_TRUE(HasName(*entry, longName)) << line;
        }
    }
    EXPECT_GT(objects, 1000);
}

// The DER of a dotted OID, made here: arcs in base 128, the first two as one.
std::optional<std::string> OidDer(std::string_view dotted) {
    std::vector<std::uint64_t> arcs;
    std::istringstream parts{std::string(dotted)};
    for (std::string part; std::getline(parts, part, '.');) arcs.push_back(std::stoull(part));
    if (arcs.size() < 2) return std::nullopt;
    std::string body;
    for (std::size_t i = 1; i < arcs.size(); ++i) {
        std::uint64_t arc = i == 1 ? arcs[0] * 40 + arcs[1] : arcs[i];
        std::string bytes(1, static_cast<char>(arc & 0x7F));
        while ((arc >>= 7) != 0) bytes.insert(bytes.begin(), static_cast<char>(0x80 | (arc & 0x7F)));
        body += bytes;
    }
    if (body.size() > 127) return std::nullopt;
    return std::string("\x06", 1) + static_cast<char>(body.size()) + body;
}

TEST(StandardOidCatalogVsOpenssl, Asn1parseShowsEachOidByItsName) {
    WRENFOLD_NEED_OPENSSL();
    TempDir dir;
    std::string der;
    std::vector<const TStandardOid*> encoded;
    for (const TStandardOid& entry : StandardOids()) {
        if (const std::optional<std::string> bytes = OidDer(entry.Oid)) {
            der += *bytes;
            encoded.push_back(&entry);
        }
    }
    testing_support::WriteFile(dir.Join("oids.der"), der);
    std::istringstream lines(RunOpenssl({"asn1parse", "-inform", "DER", "-in", "oids.der"}, dir.Path()));
    std::size_t i = 0;
    for (std::string line; std::getline(lines, line); ++i) {
        ASSERT_LT(i, encoded.size()) << line;
        const std::size_t colon = line.rfind(":");
        ASSERT_NE(colon, std::string::npos) << line;
        const std::string shown = line.substr(colon + 1);
        const TStandardOid& entry = *encoded[i];
        // OpenSSL shows an OID that it does not name in dotted form: those
        // are the ones the catalog has from an RFC alone.
        if (shown == entry.Oid) {
            EXPECT_TRUE(entry.ShortName.empty() && entry.Name == entry.RfcName) << entry.Oid << " " << entry.Name;
        } else {
            EXPECT_EQ(shown, entry.Name) << entry.Oid;
        }
    }
    EXPECT_EQ(i, encoded.size());
}

}  // namespace
}  // namespace wrenfold
