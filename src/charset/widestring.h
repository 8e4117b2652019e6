#pragma once

// UTF-16 little-endian: two bytes per code unit, low byte first, every
// value passed through unchanged, no byte-order mark.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "charset/charrw.h"
#include "charset/decode_step.h"

namespace wrenfold {

// --- The steps, over bytes and code units ----------------------------------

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

// --- The classes -------------------------------------------------------------

class TWidestringReader : public TCharReader {
public:
    TWidestringReader();

    std::unique_ptr<TCharRWBase> Create() const override;
    char16_t ReadChar() override;
};

class TWidestringWriter : public TCharWriter {
public:
    TWidestringWriter();

    std::unique_ptr<TCharRWBase> Create() const override;
    void WriteChar(char16_t unit) override;
};

}  // namespace wrenfold
