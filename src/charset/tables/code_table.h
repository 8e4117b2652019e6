#pragma once

// The one table type of the single-byte charsets of both families: 256 code
// points indexed by byte value, and its reverse index. What marks a byte
// without a character is the family's: 0 in the system's tables, kUndefined
// in the standard ones.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace wrenfold {

using TCodeTable = std::array<std::uint16_t, 256>;

struct TReverseIndexEntry {
    std::uint16_t CodePoint = 0;
    std::uint8_t Byte = 0;
};

// One entry per byte value, in ascending order of (code point, byte).
using TReverseIndex = std::array<TReverseIndexEntry, 256>;

// The table's reverse index. The byte breaks ties, so the order is total and
// needs no stable sort (which may allocate).
constexpr TReverseIndex SortedReverseIndex(const TCodeTable& table) {
    TReverseIndex index{};
    for (std::size_t byte = 0; byte < index.size(); ++byte) {
        index[byte] = {table[byte], static_cast<std::uint8_t>(byte)};
    }
    std::sort(index.begin(), index.end(), [](const TReverseIndexEntry& a, const TReverseIndexEntry& b) {
        return a.CodePoint != b.CodePoint ? a.CodePoint < b.CodePoint : a.Byte < b.Byte;
    });
    return index;
}

}  // namespace wrenfold
