#pragma once

// The standard OID catalog: the OIDs that OpenSSL names and those of the
// RFCs' ASN.1 modules for certificates, CMS and S/MIME, PKCS #1 to #12,
// elliptic curves and EdDSA, beside the system's own table (oid_names.h)
// and never mixed into its lists. It is constant data: nothing is built at
// load, and it is there before Initialize.

#include <cstdint>
#include <span>
#include <string_view>

namespace wrenfold {

struct TStandardOid {
    std::string_view Oid;        // dotted: 1.2.840.113549.1.1.11
    std::string_view Name;       // the name it is shown by, as `openssl asn1parse` shows it
    std::string_view ShortName;  // OpenSSL's short name ("RSA-SHA256"); empty when it has none
    std::string_view RfcName;    // the name in an RFC's ASN.1 module; empty when none
    std::uint16_t Rfc;           // that RFC's number; 0 when none
    std::string_view Also;       // one further name (a second RFC's, say); empty when none
};

// Every entry, in the order of the OIDs' arcs.
std::span<const TStandardOid> StandardOids();

// The entry of a dotted OID, compared exactly; null when the catalog has none.
const TStandardOid* FindStandardOid(std::string_view dottedOid);

// The entry with this name among its names (Name, ShortName, RfcName,
// Also). A name spelt exactly so wins; otherwise ASCII letter case is
// ignored, unless that leaves two entries (OpenSSL's "mail" and "Mail"),
// when there is no answer. Null when none.
const TStandardOid* FindStandardOidByName(std::string_view name);

}  // namespace wrenfold
