#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/stringlist.h"

namespace wrenfold {

struct OidNameRow {
    const char* Oid;  // arcs separated by single spaces
    const char* Name;
};

// The constant table, in its stored order.
extern const OidNameRow OidNameTable[];
extern const std::int32_t OidNameTableCount;

// Built by the load section; key=value entries, unsorted, in the order in
// which each key first appeared. Null before loading and after unloading.
// Read-only to the rest of the module: the look-ups below find entries by
// their positions, which a change would leave stale.
extern const TStringList* OidToName;  // dotted OID = name
extern const TStringList* NameToOid;  // name = dotted OID

// The OID names' load and unload work.
void BuildOidLists();
void FreeOidLists();

// The value of the first entry whose key matches (the lists' comparison:
// ASCII letters without case, every other byte exactly), by a hash probe.
// Before Initialize they raise wrenfold::Exception, saying so.
std::optional<std::string> NameForOid(std::string_view dottedOid);
std::optional<std::string> OidForName(std::string_view name);

}  // namespace wrenfold
