#include "oid/oid_names.h"

#include <cstddef>
#include <unordered_map>

#include "text/ascii.h"
#include "util/strings.h"

namespace wrenfold {

constinit const TStringList* OidToName = nullptr;
constinit const TStringList* NameToOid = nullptr;

namespace {

// Transparent, so a query finds its key without a folded copy being made.
using KeyIndex = std::unordered_map<std::string, std::int32_t, text::AsciiNoCaseHash, text::AsciiNoCaseEqual>;

// Key (folded to lower case) -> index of the first entry with that key.
// The table's keys are all ASCII, where the lists' comparison is exactly
// ASCII case folding, so the index and IndexOfName find the same entry.
struct OidNameIndexes {
    KeyIndex ByOid;
    KeyIndex ByName;
};

constinit OidNameIndexes* Indexes = nullptr;

void IndexKeys(const TStringList& list, KeyIndex& index) {
    index.reserve(static_cast<std::size_t>(list.Count()));
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const std::string& text = list.Strings(i);
        const auto eq = text.find('=');
        if (eq == std::string::npos) continue;  // not an entry IndexOfName would find
        index.try_emplace(text::AsciiLowered(std::string_view(text).substr(0, eq)), i);
    }
}

std::optional<std::string> ValueOf(const TStringList* list, const KeyIndex* index, std::string_view key) {
    if (list == nullptr || index == nullptr) return std::nullopt;
    std::int32_t found = -1;
    if (text::IsAsciiText(key)) {
        const auto it = index->find(key);
        if (it != index->end()) found = it->second;
    } else {
        // The locale decides how non-ASCII bytes compare; leave that to the list.
        found = list->IndexOfName(key);
    }
    if (found < 0) return std::nullopt;
    return list->ValueFromIndex(found);
}

}  // namespace

void BuildOidLists() {
    auto* toName = new TStringList();
    OidToName = toName;
    auto* toOid = new TStringList();
    NameToOid = toOid;
    for (std::int32_t row = 0; row < OidNameTableCount; ++row) {
        const OidNameRow& entry = OidNameTable[row];
        const std::string dotted = ReplaceChar(entry.Oid, ' ', '.');
        toName->SetValue(dotted, entry.Name);
        toOid->SetValue(entry.Name, dotted);
    }

    Indexes = new OidNameIndexes();
    IndexKeys(*OidToName, Indexes->ByOid);
    IndexKeys(*NameToOid, Indexes->ByName);
}

void FreeOidLists() {
    // Freed rather than left behind: a host may load and unload the DLL many
    // times in one process.
    delete Indexes;
    Indexes = nullptr;
    delete NameToOid;
    NameToOid = nullptr;
    delete OidToName;
    OidToName = nullptr;
}

std::optional<std::string> NameForOid(std::string_view dottedOid) {
    return ValueOf(OidToName, Indexes == nullptr ? nullptr : &Indexes->ByOid, dottedOid);
}

std::optional<std::string> OidForName(std::string_view name) {
    return ValueOf(NameToOid, Indexes == nullptr ? nullptr : &Indexes->ByName, name);
}

}  // namespace wrenfold
