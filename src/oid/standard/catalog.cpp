// Look-ups in the standard OID catalog: one hash and a comparison or two,
// over indexes worked out while the module was built.
#include "oid/standard/catalog_rows.h"
#include "text/ascii.h"

namespace wrenfold {

using namespace standard;

std::span<const TStandardOid> StandardOids() { return {kStandardOidRows, kStandardOidIndex.Count}; }

const TStandardOid* FindStandardOid(std::string_view dottedOid) {
    for (std::size_t slot = OidKeyHash(dottedOid) & (kOidSlots - 1);; slot = (slot + 1) & (kOidSlots - 1)) {
        const std::uint16_t row = kStandardOidIndex.ByOid[slot];
        if (row == kEmptySlot) return nullptr;
        if (kStandardOidRows[row].Oid == dottedOid) return &kStandardOidRows[row];
    }
}

const TStandardOid* FindStandardOidByName(std::string_view name) {
    // The hash ignores letter case, so every spelling of the name is on
    // one probe sequence.
    const TStandardOid* folded = nullptr;
    bool twoFolded = false;
    for (std::size_t slot = OidKeyHash(name) & (kNameSlots - 1);; slot = (slot + 1) & (kNameSlots - 1)) {
        const std::uint16_t entry = kStandardOidIndex.ByName[slot];
        if (entry == kEmptySlot) break;
        const TStandardOid& row = kStandardOidRows[entry & kRowMask];
        const std::string_view key = NameField(row, entry >> kNameFieldShift);
        if (key == name) return &row;
        if (text::EqualAsciiNoCase(key, name)) {
            if (folded != nullptr && folded != &row) twoFolded = true;
            folded = &row;
        }
    }
    return twoFolded ? nullptr : folded;
}

}  // namespace wrenfold
