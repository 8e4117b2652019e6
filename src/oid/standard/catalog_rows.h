#pragma once

// The standard catalog's rows (generated into catalog_rows.cpp by
// scripts/gen-oid-catalog) and the hash indexes worked out beside them
// while the module is built, as the system's lists are (oid_plan.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "oid/oid_plan.h"
#include "oid/standard.h"

namespace wrenfold::standard {

// Powers of two, three times the keys at least, so probes stay short.
inline constexpr std::size_t kOidSlots = 4096;
inline constexpr std::size_t kNameSlots = 16384;
inline constexpr std::uint16_t kEmptySlot = 0xFFFF;
// A name slot holds its row and which of the row's names it is.
inline constexpr unsigned kNameFieldShift = 14;
inline constexpr std::uint16_t kRowMask = (1u << kNameFieldShift) - 1;

constexpr std::string_view NameField(const TStandardOid& row, unsigned field) {
    switch (field) {
    case 0: return row.Name;
    case 1: return row.ShortName;
    case 2: return row.RfcName;
    default: return row.Also;
    }
}

struct TStandardOidIndex {
    std::size_t Count = 0;
    std::array<std::uint16_t, kOidSlots> ByOid{};
    std::array<std::uint16_t, kNameSlots> ByName{};
    std::size_t NameCount = 0;
};

template <std::size_t N>
constexpr TStandardOidIndex MakeStandardOidIndex(const TStandardOid (&rows)[N]) {
    static_assert(N * 3 <= kOidSlots && N <= kRowMask);
    TStandardOidIndex index;
    index.Count = N;
    index.ByOid.fill(kEmptySlot);
    index.ByName.fill(kEmptySlot);
    for (std::size_t row = 0; row < N; ++row) {
        std::size_t slot = OidKeyHash(rows[row].Oid) & (kOidSlots - 1);
        while (index.ByOid[slot] != kEmptySlot) slot = (slot + 1) & (kOidSlots - 1);
        index.ByOid[slot] = static_cast<std::uint16_t>(row);
        for (unsigned field = 0; field < 4; ++field) {
            const std::string_view name = NameField(rows[row], field);
            if (name.empty()) continue;
            // A row's second spelling of a name it holds already adds nothing.
            bool known = false;
            for (unsigned before = 0; before < field; ++before) known |= NameField(rows[row], before) == name;
            if (known) continue;
            slot = OidKeyHash(name) & (kNameSlots - 1);
            while (index.ByName[slot] != kEmptySlot) slot = (slot + 1) & (kNameSlots - 1);
            index.ByName[slot] = static_cast<std::uint16_t>(row | (field << kNameFieldShift));
            ++index.NameCount;
        }
    }
    if (index.NameCount * 3 > kNameSlots) throw "the name index needs more slots";
    return index;
}

extern const TStandardOid kStandardOidRows[];
extern const TStandardOidIndex kStandardOidIndex;

}  // namespace wrenfold::standard
