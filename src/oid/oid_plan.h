#pragma once

// The OID look-up lists worked out while the module is built: the load
// section only copies the finished entries. For each list, the rows whose
// key and value its entries hold, in list order, and the slots of its hash
// index. The setter's rules give the result: an entry stands where its key
// first appeared and reads as the last row with that key wrote it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/ascii.h"

namespace wrenfold {

inline constexpr std::size_t kOidRowCount = 524;
// Room for the dotted OIDs of all rows, each followed by nothing.
inline constexpr std::size_t kOidDottedRoom = 16 * 1024;
// A power of two, twice the rows at least: probes stay short.
inline constexpr std::size_t kOidIndexSlots = 2048;

// ASCII letters without case, every other byte as it is.
constexpr std::size_t OidKeyHash(std::string_view key) {
    std::uint32_t hash = 2166136261u;
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(text::AsciiLower(c));
        hash *= 16777619u;
    }
    return hash;
}

constexpr bool OidKeysEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (text::AsciiLower(a[i]) != text::AsciiLower(b[i])) return false;
    }
    return true;
}

struct TOidListPlan {
    std::int32_t Count = 0;
    // Per entry, the row that wrote it last.
    std::array<std::uint16_t, kOidRowCount> Rows{};
    // Entry positions by OidKeyHash of their key, linear probing; -1 empty.
    std::array<std::int16_t, kOidIndexSlots> Slots{};
};

struct TOidListsPlan {
    // Each row's OID with '.' for ' ', starting at DottedStart[row].
    std::array<char, kOidDottedRoom> Dotted{};
    std::array<std::uint16_t, kOidRowCount + 1> DottedStart{};
    TOidListPlan ByOid;   // OidToName
    TOidListPlan ByName;  // NameToOid

    constexpr std::string_view DottedOf(std::size_t row) const {
        return std::string_view(Dotted.data() + DottedStart[row], DottedStart[row + 1] - DottedStart[row]);
    }
};

// Rows are anything with Oid and Name texts.
template <class Row, std::size_t N>
constexpr TOidListsPlan MakeOidListsPlan(const Row (&rows)[N]) {
    static_assert(N == kOidRowCount);
    TOidListsPlan plan;
    std::size_t next = 0;
    for (std::size_t row = 0; row < N; ++row) {
        plan.DottedStart[row] = static_cast<std::uint16_t>(next);
        for (const char* c = rows[row].Oid; *c != '\0'; ++c) plan.Dotted[next++] = *c == ' ' ? '.' : *c;
    }
    plan.DottedStart[N] = static_cast<std::uint16_t>(next);

    auto keyOf = [&](bool byOid, std::size_t row) {
        return byOid ? plan.DottedOf(row) : std::string_view(rows[row].Name);
    };
    for (const bool byOid : {true, false}) {
        TOidListPlan& list = byOid ? plan.ByOid : plan.ByName;
        list.Slots.fill(-1);
        for (std::size_t row = 0; row < N; ++row) {
            const std::string_view key = keyOf(byOid, row);
            std::size_t slot = OidKeyHash(key) & (kOidIndexSlots - 1);
            bool found = false;
            for (; list.Slots[slot] >= 0; slot = (slot + 1) & (kOidIndexSlots - 1)) {
                const auto position = static_cast<std::size_t>(list.Slots[slot]);
                if (OidKeysEqual(keyOf(byOid, list.Rows[position]), key)) {
                    // The entry keeps its place and takes the later row.
                    list.Rows[position] = static_cast<std::uint16_t>(row);
                    found = true;
                    break;
                }
            }
            if (!found) {
                list.Slots[slot] = static_cast<std::int16_t>(list.Count);
                list.Rows[static_cast<std::size_t>(list.Count++)] = static_cast<std::uint16_t>(row);
            }
        }
    }
    return plan;
}

// Worked out beside the table.
extern const TOidListsPlan OidListsPlan;

}  // namespace wrenfold
