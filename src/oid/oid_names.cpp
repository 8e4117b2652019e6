#include "oid/oid_names.h"

#include <cstddef>
#include <vector>

#include "text/ascii.h"
#include "util/strings.h"

namespace wrenfold {

constinit const TStringList* OidToName = nullptr;
constinit const TStringList* NameToOid = nullptr;

namespace {

std::string_view KeyOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// Positions of a list's name=value entries by name, without ASCII case: an
// open-addressing table of positions only, the names stay in the list. So a
// look-up costs one hash and a comparison or two, and building costs no
// allocation per entry.
class KeyIndex {
public:
    explicit KeyIndex(const TStringList& list) : List_(list) {}

    // The first entry with the name, or -1.
    std::int32_t Find(std::string_view name) const {
        if (Slots_.empty()) return -1;
        for (std::size_t slot = Home(name);; slot = (slot + 1) & Mask()) {
            const std::int32_t position = Slots_[slot];
            if (position < 0) return -1;
            if (text::EqualAsciiNoCase(KeyOf(List_.Strings(position)), name)) return position;
        }
    }

    // For a name that Find does not know.
    void Add(std::string_view name, std::int32_t position) {
        if (2 * (Used_ + 1) > Slots_.size()) Rebuild(2 * (Used_ + 1));
        Place(name, position);
    }

    // After the list changed in other ways than Add reports.
    void Rebuild(std::size_t atLeast) {
        std::size_t size = 16;
        while (size < 2 * atLeast) size *= 2;
        Slots_.assign(size, -1);
        Used_ = 0;
        for (std::int32_t i = 0; i < List_.Count(); ++i) {
            const std::string_view entry = List_.Strings(i);
            if (entry.find('=') == std::string_view::npos) continue;  // IndexOfName would not find it either
            if (Find(KeyOf(entry)) < 0) Place(KeyOf(entry), i);
        }
    }

private:
    std::size_t Mask() const { return Slots_.size() - 1; }
    std::size_t Home(std::string_view name) const { return text::AsciiNoCaseHash{}(name) & Mask(); }

    void Place(std::string_view name, std::int32_t position) {
        std::size_t slot = Home(name);
        while (Slots_[slot] >= 0) slot = (slot + 1) & Mask();
        Slots_[slot] = position;
        ++Used_;
    }

    const TStringList& List_;
    std::vector<std::int32_t> Slots_;
    std::size_t Used_ = 0;
};

// The table's keys are all ASCII, where the lists' comparison is exactly
// ASCII case folding, so the index and IndexOfName find the same entry.
struct OidNameIndexes {
    OidNameIndexes(const TStringList& byOid, const TStringList& byName) : ByOid(byOid), ByName(byName) {}
    KeyIndex ByOid;
    KeyIndex ByName;
};

constinit OidNameIndexes* Indexes = nullptr;

// The list's name=value setter, for a list whose names the index holds: the
// first entry with the name is rewritten in the new letter case, or a new
// one is appended. A hash probe instead of the setter's linear search, with
// the same result. An empty value deletes, as the setter does; then the
// index is rebuilt (the table has no empty value).
void SetIndexedValue(TStringList& list, KeyIndex& index, std::string_view name, std::string_view value) {
    if (value.empty()) {
        list.SetValue(name, value);
        index.Rebuild(static_cast<std::size_t>(list.Count()));
        return;
    }
    std::string entry;
    entry.reserve(name.size() + 1 + value.size());
    entry.append(name).append("=").append(value);
    if (const std::int32_t position = index.Find(name); position >= 0) {
        list.SetStrings(position, std::move(entry));
        return;
    }
    index.Add(name, list.Add(std::move(entry)));
}

std::optional<std::string> ValueOf(const TStringList* list, const KeyIndex* index, std::string_view key) {
    if (list == nullptr || index == nullptr) return std::nullopt;
    std::int32_t found = -1;
    if (text::IsAsciiText(key)) {
        found = index->Find(key);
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
    toName->SetCapacity(OidNameTableCount);
    toOid->SetCapacity(OidNameTableCount);
    Indexes = new OidNameIndexes(*toName, *toOid);
    Indexes->ByOid.Rebuild(static_cast<std::size_t>(OidNameTableCount));
    Indexes->ByName.Rebuild(static_cast<std::size_t>(OidNameTableCount));
    for (std::int32_t row = 0; row < OidNameTableCount; ++row) {
        const OidNameRow& entry = OidNameTable[row];
        const std::string dotted = ReplaceChar(entry.Oid, ' ', '.');
        SetIndexedValue(*toName, Indexes->ByOid, dotted, entry.Name);
        SetIndexedValue(*toOid, Indexes->ByName, entry.Name, dotted);
    }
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
