/*
 * Moves UTF-16 little-endian units between a stream and the caller, two bytes per call. Neither
 * direction keeps state between units, so surrogate halves pass through singly and unpaired ones
 * are not noticed.
 */
#include "charset/widestring.h"
#include "charset/widestring_steps.h"

#include <algorithm>

namespace wrenfold {

TWidestringReader::TWidestringReader() {
    BaseCreate();
    SetName("widestring");
}

std::unique_ptr<TCharRWBase> TWidestringReader::Create() const { return std::make_unique<TWidestringReader>(); }

char16_t TWidestringReader::ReadChar() {
    std::uint8_t bytes[2];
    // Clamped to the buffer's size; with 0 or 1 byte the step reports Truncated, so reading at the
    // end of input is an error too.
    const std::int32_t got = std::clamp(ReadBytes(bytes, 2), 0, 2);
    const TDecodeStep step = DecodeWidestring(bytes, static_cast<std::size_t>(got));
    if (step.Error != TDecodeError::None) RaiseDecodeError(step);
    return step.Unit;
}

TWidestringWriter::TWidestringWriter() {
    BaseCreate();
    SetName("widestring");
}

std::unique_ptr<TCharRWBase> TWidestringWriter::Create() const { return std::make_unique<TWidestringWriter>(); }

void TWidestringWriter::WriteChar(char16_t unit) {
    std::uint8_t bytes[2];
    EncodeWidestring(unit, bytes);
    WriteBytes(bytes, 2);
}

}  // namespace wrenfold
