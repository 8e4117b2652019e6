#pragma once

// The steps of widestring.h's codec over bytes and code units, which the
// classes and the bulk path share. Not installed: a program uses the
// classes.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "charset/decode_step.h"
#include "charset/widestring.h"

namespace wrenfold {

[[gnu::always_inline]] inline TDecodeStep DecodeWidestring(const std::uint8_t* bytes, std::size_t available) {
    if (available < 2) {
        const std::uint8_t lead = available > 0 ? bytes[0] : 0;
        return {0, static_cast<std::uint8_t>(available), TDecodeError::Truncated, lead};
    }
    return {static_cast<char16_t>(bytes[0] | (bytes[1] << 8)), 2, TDecodeError::None, bytes[0]};
}

inline void EncodeWidestring(char16_t unit, std::uint8_t (&out)[2]) {
    out[0] = static_cast<std::uint8_t>(unit & 0xFF);
    out[1] = static_cast<std::uint8_t>(unit >> 8);
}

}  // namespace wrenfold
