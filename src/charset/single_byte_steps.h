#pragma once

// The steps of single_byte.h's codec over bytes and code units, which the
// classes and the bulk path share. Not installed: a program uses the
// classes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "charset/decode_step.h"
#include "charset/single_byte.h"

namespace wrenfold {

// One byte through the table; a byte whose value is 0 has no character.
// With no byte available the step is Truncated and uses nothing.
[[gnu::always_inline]] inline TDecodeStep DecodeSingleByte(const TCodeTable& table, const std::uint8_t* bytes,
                                                           std::size_t available) {
    if (available == 0) return {0, 0, TDecodeError::Truncated, 0};
    const std::uint8_t byte = bytes[0];
    const char16_t unit = table[byte];
    if (unit == 0) return {0, 1, TDecodeError::NoCharacter, byte};
    return {unit, 1, TDecodeError::None, byte};
}

void MakeReverseIndex(const TCodeTable& table, TReverseIndex& index);

// Bisection of the whole index; the first entry met with the unit's code
// point wins, so where several bytes share one, the probe order decides.
// False when the unit is not in the index.
[[gnu::always_inline]] inline bool FindInReverseIndex(const TReverseIndex& index, char16_t unit, std::uint8_t& byte) {
    int lo = 0;
    int hi = 255;
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        const std::uint16_t codePoint = index[static_cast<std::size_t>(mid)].CodePoint;
        if (codePoint == unit) {
            byte = index[static_cast<std::size_t>(mid)].Byte;
            return true;
        }
        if (unit < codePoint) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return false;
}

// "&#x" + four upper-case hexadecimal digits + ";".
inline constexpr std::size_t kCharRefLength = 8;
void FormatCharRef(char16_t unit, char (&out)[kCharRefLength]);

}  // namespace wrenfold
