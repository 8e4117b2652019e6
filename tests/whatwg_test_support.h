#pragma once

// Helpers of the tests of the web's multi-byte encodings and UTF-32: the
// codecs by name, and what a reader makes of bytes with U+FFFD in place of
// each refusal, as the WHATWG Encoding Standard's replacement mode reads.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "charset/charrw.h"

namespace wrenfold::testing_support {

struct TWhatwgCodec {
    const char* Name;
    std::unique_ptr<TCharReader> (*NewReader)();
    std::unique_ptr<TCharWriter> (*NewWriter)();
};

// Every codec of standard/whatwg.h.
const std::vector<TWhatwgCodec>& WhatwgCodecs();
const TWhatwgCodec& WhatwgCodec(const std::string& name);

struct TWhatwgReading {
    std::u16string Units;  // U+FFFD for each refusal
    std::size_t Refusals = 0;
};

// AtEnd before every ReadChar, going on after each refusal, as wrenfold-conv
// -c does.
TWhatwgReading ReadWhatwg(const TWhatwgCodec& codec, const std::string& bytes);

// Every unit through one writer, then Flush; the units that CanEncode
// refuses are left out and counted in `refused` when given.
std::string WriteWhatwg(const TWhatwgCodec& codec, const std::u16string& units, std::size_t* refused = nullptr);

// A code point as one or two UTF-16 units.
std::u16string UnitsOf(char32_t codePoint);

}  // namespace wrenfold::testing_support
