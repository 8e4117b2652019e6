#pragma once

// UTF-16 little-endian: two bytes per code unit, low byte first, every
// value passed through unchanged, no byte-order mark.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "charset/charrw.h"

namespace wrenfold {

// --- The classes -------------------------------------------------------------

class TWidestringReader : public TCharReader {
public:
    TWidestringReader();

    std::unique_ptr<TCharRWBase> Create() const override;
    TCharRWKind Kind() const override { return TCharRWKind::Widestring; }
    char16_t ReadChar() override;
};

class TWidestringWriter : public TCharWriter {
public:
    TWidestringWriter();

    std::unique_ptr<TCharRWBase> Create() const override;
    TCharRWKind Kind() const override { return TCharRWKind::Widestring; }
    void WriteChar(char16_t unit) override;
};

}  // namespace wrenfold
