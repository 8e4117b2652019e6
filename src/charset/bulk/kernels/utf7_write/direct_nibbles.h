#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "charset/utf7_steps.h"

namespace wrenfold::bulk_utf7 {

// For the forms that look bytes up by nibbles (PSHUFB), the direct bytes (all below 0x80) as a table of
// their low nibbles: bit h of Low[l] is set where byte 16 * h + l is
// direct, and High[h] is bit h alone (0 from 8 on, where no byte is
// direct).
struct TDirectNibbles {
    std::array<std::uint8_t, 16> Low{};
    std::array<std::uint8_t, 16> High{};
};
// By RFC 2152's rules, the comma too.
inline constexpr TDirectNibbles DirectNibbles(bool standard) {
    TDirectNibbles nibbles;
    for (std::size_t byte = 0; byte < 0x80; ++byte) {
        if (kUtf7DirectUnits[byte] || (standard && byte == ',')) {
            nibbles.Low[byte & 0x0F] |= static_cast<std::uint8_t>(1u << (byte >> 4));
        }
    }
    for (std::size_t h = 0; h < 8; ++h) nibbles.High[h] = static_cast<std::uint8_t>(1u << h);
    return nibbles;
}
inline constexpr TDirectNibbles kDirectNibbles[] = {DirectNibbles(false), DirectNibbles(true)};

}  // namespace wrenfold::bulk_utf7
