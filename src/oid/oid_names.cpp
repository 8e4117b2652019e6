// Placeholder until the table lands.
#include "oid/oid_names.h"
namespace wrenfold {
const OidNameRow OidNameTable[] = {{"0 9 2342 19200300 100 1 25", "domainComponent"}};
const std::int32_t OidNameTableCount = 1;
TStringList* OidToName = nullptr;
TStringList* NameToOid = nullptr;
std::int32_t OidNamesLoadCount = 0;
void OidNamesLoadSection() {}
void OidNamesUnloadSection() {}
std::optional<std::string> NameForOid(std::string_view) { return std::nullopt; }
std::optional<std::string> OidForName(std::string_view) { return std::nullopt; }
}
