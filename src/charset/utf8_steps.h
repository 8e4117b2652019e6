#pragma once

// The steps of utf8.h's codec over bytes and code units, which the
// classes and the bulk path share. Not installed: a program uses the
// classes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "charset/decode_step.h"
#include "charset/utf8.h"

namespace wrenfold {

// The number of bytes the reader takes for a sequence that begins with
// `lead`: the whole sequence for two and three bytes, the lead alone
// otherwise (alone also where it fails).
inline std::size_t Utf8ReadLength(std::uint8_t lead) {
    const std::uint8_t length = Utf8LeadClass[lead];
    return length == 2 || length == 3 ? length : 1;
}

// One read of the UTF-8 reader, the system's lenient step: a UTF-16 unit
// from one to three bytes, the high bits of continuation bytes not looked
// at (text::DecodeUtf8CodePoint is the strict transcoder's).
[[gnu::always_inline]] inline TDecodeStep DecodeUtf8Unit(const std::uint8_t* bytes, std::size_t available) {
    if (available == 0) return {0, 0, TDecodeError::Truncated, 0};
    const std::uint8_t lead = bytes[0];
    switch (Utf8LeadClass[lead]) {
    case 0: return {0, 1, TDecodeError::IllegalUtf8Lead, lead};
    case 1: return {lead, 1, TDecodeError::None, lead};
    case 2: {
        if (available < 2) return {0, static_cast<std::uint8_t>(available), TDecodeError::Truncated, lead};
        const auto unit = static_cast<char16_t>(((lead & 0x1F) << 6) | (bytes[1] & 0x3F));
        if (unit < 0x80) return {0, 2, TDecodeError::IllegalCharacter, lead};
        return {unit, 2, TDecodeError::None, lead};
    }
    case 3: {
        if (available < 3) return {0, static_cast<std::uint8_t>(available), TDecodeError::Truncated, lead};
        const auto unit = static_cast<char16_t>(((lead & 0x0F) << 12) | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F));
        if (unit < 0x800) return {0, 3, TDecodeError::IllegalCharacter, lead};
        return {unit, 3, TDecodeError::None, lead};
    }
    default: return {0, 1, TDecodeError::IllegalCharacter, lead};
    }
}

inline constexpr std::size_t kUtf8MaxUnitLength = 3;

// Bytes written to `out`: 1, 2 or 3.
inline std::size_t EncodeUtf8(char16_t unit, std::uint8_t (&out)[kUtf8MaxUnitLength]) {
    if (unit < 0x80) {
        out[0] = static_cast<std::uint8_t>(unit);
        return 1;
    }
    if (unit < 0x800) {
        out[0] = static_cast<std::uint8_t>(0xC0 | (unit >> 6));
        out[1] = static_cast<std::uint8_t>(0x80 | (unit & 0x3F));
        return 2;
    }
    out[0] = static_cast<std::uint8_t>(0xE0 | (unit >> 12));
    out[1] = static_cast<std::uint8_t>(0x80 | ((unit >> 6) & 0x3F));
    out[2] = static_cast<std::uint8_t>(0x80 | (unit & 0x3F));
    return 3;
}

}  // namespace wrenfold
