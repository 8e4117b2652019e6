#pragma once

// UTF-8 as code units: one to three bytes per unit, surrogate halves
// encoded one by one; sequences of four bytes or more are rejected.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "charset/charrw.h"

namespace wrenfold {

// The length of the sequence that each byte begins, 0 where none can begin.
// Filled by InitUtf8LeadClass at load; all zero before.
extern std::array<std::uint8_t, 256> Utf8LeadClass;
void InitUtf8LeadClass();

// --- The classes -------------------------------------------------------------

class TUTF8Reader : public TCharReader {
public:
    // Create: Name "UTF-8"; the base Create does not run, so OwnsStream
    // starts False and the stream outlives the reader.
    TUTF8Reader();

    std::unique_ptr<TCharRWBase> Create() const override;
    TCharRWKind Kind() const override { return TCharRWKind::Utf8; }
    // Raises EIllegalChar; the bytes read before the error stay consumed.
    char16_t ReadChar() override;
};

class TUTF8Writer : public TCharWriter {
public:
    TUTF8Writer();

    std::unique_ptr<TCharRWBase> Create() const override;
    TCharRWKind Kind() const override { return TCharRWKind::Utf8; }
    void WriteChar(char16_t unit) override;
};

}  // namespace wrenfold
