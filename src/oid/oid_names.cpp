#include "oid/oid_names.h"

#include <cstddef>
#include <memory>
#include <string>

#include "base/exception.h"

#include "oid/oid_plan.h"
#include "text/ascii.h"

namespace wrenfold {

constinit const TStringList* OidToName = nullptr;
constinit const TStringList* NameToOid = nullptr;

namespace {

std::string_view KeyOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// The hash index of a list, worked out with the list when the module was
// built: positions by hash of their key, so a look-up costs one hash and a
// comparison or two.
struct TKeyIndex {
    const TStringList* List;
    const TOidListPlan* Plan;

    // The first entry with the key, or -1.
    std::int32_t Find(std::string_view key) const {
        for (std::size_t slot = OidKeyHash(key) & (kOidIndexSlots - 1);; slot = (slot + 1) & (kOidIndexSlots - 1)) {
            const std::int32_t position = Plan->Slots[slot];
            if (position < 0) return -1;
            if (text::EqualAsciiNoCase(KeyOf(List->Strings(position)), key)) return position;
        }
    }
};

std::optional<std::string> ValueOf(const TStringList* list, const TOidListPlan& plan, std::string_view key,
                                   const char* call) {
    // A look-up before the lists exist would say "no such OID" of every
    // one; the caller could not tell that from the truth.
    if (list == nullptr) {
        throw Exception(std::string(call) + ": the library is not initialized; call wrenfold::Initialize() first");
    }
    std::int32_t found = -1;
    if (text::IsAsciiText(key)) {
        found = TKeyIndex{list, &plan}.Find(key);
    } else {
        // The locale decides how non-ASCII bytes compare; leave that to the list.
        found = list->IndexOfName(key);
    }
    if (found < 0) return std::nullopt;
    return list->ValueFromIndex(found);
}

// The entries as the name=value setter leaves them after every row: key,
// "=", value, each as the last row with the key wrote them.
void FillList(TStringList& list, const TOidListPlan& plan, bool byOid) {
    list.SetCapacity(plan.Count);
    for (std::int32_t i = 0; i < plan.Count; ++i) {
        const std::size_t row = plan.Rows[static_cast<std::size_t>(i)];
        const std::string_view dotted = OidListsPlan.DottedOf(row);
        const std::string_view name = OidNameTable[row].Name;
        const std::string_view key = byOid ? dotted : name;
        const std::string_view value = byOid ? name : dotted;
        std::string entry;
        entry.reserve(key.size() + 1 + value.size());
        entry.append(key).append(1, '=').append(value);
        list.Add(std::move(entry));
    }
}

}  // namespace

void BuildOidLists() {
    // Each list is published only when it is whole; one that runs out of
    // memory half-way is freed here, one published already by the unload.
    auto toName = std::make_unique<TStringList>();
    FillList(*toName, OidListsPlan.ByOid, true);
    OidToName = toName.release();
    auto toOid = std::make_unique<TStringList>();
    FillList(*toOid, OidListsPlan.ByName, false);
    NameToOid = toOid.release();
}

void FreeOidLists() {
    // Freed rather than left behind: a host may load and unload the DLL many
    // times in one process.
    delete NameToOid;
    NameToOid = nullptr;
    delete OidToName;
    OidToName = nullptr;
}

std::optional<std::string> NameForOid(std::string_view dottedOid) {
    return ValueOf(OidToName, OidListsPlan.ByOid, dottedOid, "wrenfold::NameForOid");
}

std::optional<std::string> OidForName(std::string_view name) {
    return ValueOf(NameToOid, OidListsPlan.ByName, name, "wrenfold::OidForName");
}

}  // namespace wrenfold
