#pragma once

// Direct tables of the stateless multi-byte codecs (Shift_JIS, EUC-JP,
// GBK, gb18030, Big5, EUC-KR) for the bulk path's loops: one look-up for a
// character that the codec's step would find through its index and its
// rules. Each is made from the codec's own steps, asked once for every
// byte, pair of bytes and BMP code point, so that it gives what the step
// gives; where the step does anything else (refuses, needs more bytes,
// reads four bytes or two code points, writes four bytes), the entry is 0
// and the loop takes the step.

#include <array>
#include <cstdint>
#include <vector>

#include "charset/standard/multi_byte.h"

namespace wrenfold::bulk_standard {

struct TMultiByteTables {
    // A byte that is a character by itself, whatever follows it.
    std::array<std::uint16_t, 256> Single{};
    // lead << 8 | trail: the BMP code point of those two bytes.
    std::vector<std::uint16_t> Pair;
    // A BMP code point's bytes as a little-endian word: the byte alone
    // below 0x100, lead | trail << 8 above (no trail of two bytes is 0).
    std::vector<std::uint16_t> Encoded;
};

// Made once for the process, on first use; EUC-JP's for ISO-2022-JP,
// whose loop takes its two-byte codes from them; null for UTF-32.
const TMultiByteTables* MultiByteTablesFor(standard::TMultiByteCodec codec);

}  // namespace wrenfold::bulk_standard
