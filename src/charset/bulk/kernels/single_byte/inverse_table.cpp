#include "charset/bulk/kernels/single_byte/inverse_table.h"

namespace wrenfold {

TInverseTable::TInverseTable(const TReverseIndex& index) : TInverseTable(index, 0x10000 - 1, false) {}

TInverseTable::TInverseTable(const TReverseIndex& index, std::uint16_t leftOut) : TInverseTable(index, leftOut, true) {}

TInverseTable::TInverseTable(const TReverseIndex& index, std::uint16_t leftOut, bool leaveOut) {
    std::array<bool, 256> used{};
    std::uint32_t pages = 1;
    for (const TReverseIndexEntry& entry : index) {
        if (!used[entry.CodePoint >> 8]) {
            used[entry.CodePoint >> 8] = true;
            PageStart_[entry.CodePoint >> 8] = 256 * pages++;
        }
    }
    Entries_.assign(256 * std::size_t{pages}, 0);
    for (const TReverseIndexEntry& entry : index) {
        std::uint8_t byte = 0;
        if (leaveOut && entry.CodePoint == leftOut) continue;
        if (FindInReverseIndex(index, static_cast<char16_t>(entry.CodePoint), byte)) {
            Entries_[PageStart_[entry.CodePoint >> 8] + (entry.CodePoint & 0xFFu)] = kFound | byte;
        }
    }
    auto direct = [this](char16_t unit) {
        std::uint8_t byte = 0;
        return Find(unit, byte) && byte == unit;
    };
    char16_t first = 0x7F;
    while (first > 0 && direct(static_cast<char16_t>(first - 1))) --first;
    if (direct(0x7F) && first <= 1) AsciiFloor_ = static_cast<std::uint8_t>(first);
}

}  // namespace wrenfold
