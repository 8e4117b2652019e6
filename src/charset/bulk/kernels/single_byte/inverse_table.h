#pragma once

// The single-byte writer's search answered for every code unit at once: a
// two-level table (a page per high byte of the unit, shared empty page)
// filled by running the writer's own bisection once per code point in its
// reverse index, so that where several bytes share a code point the same
// byte wins (cp-1250 U+0000 gives 0x88, iso-8859-8 U+00D7 gives 0xAA).

#include <array>
#include <cstdint>
#include <vector>

#include "charset/single_byte.h"
#include "charset/single_byte_steps.h"

namespace wrenfold {

class TInverseTable {
public:
    explicit TInverseTable(const TReverseIndex& index);
    // The same, with the entries of code point `leftOut` left out: for a
    // table whose undefined positions all carry that mark.
    TInverseTable(const TReverseIndex& index, std::uint16_t leftOut);

    // As FindInReverseIndex: false when the unit is not in the index.
    bool Find(char16_t unit, std::uint8_t& byte) const {
        const std::uint16_t entry = Entry(unit);
        byte = static_cast<std::uint8_t>(entry);
        return entry != 0;
    }

    // The unit's entry: kFound + the byte, or 0 where it is not found; for
    // loops that test many entries at once.
    std::uint16_t Entry(char16_t unit) const { return Entries_[PageStart_[unit >> 8] + (unit & 0xFFu)]; }
    static constexpr std::uint16_t kFound = 0x100;

    // The entries of the 256 units whose high byte is `high`, for kernels
    // that look a whole page up at once.
    const std::uint16_t* Page(std::uint8_t high) const { return Entries_.data() + PageStart_[high]; }

    // The lowest of 0 and 1 from which every unit up to 0x7F is written as
    // the byte of its own value; 0x80 when that is not so.
    std::uint8_t AsciiFloor() const { return AsciiFloor_; }

private:
    TInverseTable(const TReverseIndex& index, std::uint16_t leftOut, bool leaveOut);

    std::array<std::uint32_t, 256> PageStart_{};  // page 0 is the empty one
    std::vector<std::uint16_t> Entries_;
    std::uint8_t AsciiFloor_ = 0x80;
};

}  // namespace wrenfold
