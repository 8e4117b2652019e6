#pragma once

// The bulk path's inner loops for the pairs that carry most text: a
// single-byte charset to UTF-16LE and back, UTF-8 to UTF-16LE and back.
// Each one takes whole blocks from the front of the input while every read
// in the block is one that cannot fail (and, for a writer, is encodable),
// and stops before the first block that holds anything else: the caller's
// read-by-read loop then takes that block and finds the failure, so a
// failure's offset and message come from the codecs' own steps. A kernel
// may write scratch bytes past what it reports as produced, never past
// `outEnd`.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "charset/bulk/inverse_table.h"

namespace wrenfold::bulk_kernels {

static_assert(std::endian::native == std::endian::little, "UTF-16LE units are stored as the host's own");

struct TAdvance {
    const std::uint8_t* In;
    std::uint8_t* Out;
};

// A single-byte table as it is, and with the mark of a byte without
// character: the unit, plus kNoCharacter where the unit is 0.
struct TDecodeTable {
    TCodeTable Units{};
    std::array<std::uint32_t, 256> Marked{};
};
inline constexpr std::uint32_t kNoCharacter = 0x10000;
TDecodeTable MakeDecodeTable(const TCodeTable& table);

// Each kernel in its forms: plain scalar code, and SSE2 or SSSE3 built for
// it whatever the build's target, run only where dispatch.h found it; one
// file per family and instruction set (kernels_single_byte_sse2.cpp).

// Bytes of a single-byte charset to UTF-16LE, in blocks of 16 bytes.
TAdvance SingleByteToUtf16Scalar(const TDecodeTable& table, const std::uint8_t* in, const std::uint8_t* inEnd,
                                 std::uint8_t* out, std::uint8_t* outEnd);
TAdvance SingleByteToUtf16Sse2(const TDecodeTable& table, const std::uint8_t* in, const std::uint8_t* inEnd,
                               std::uint8_t* out, std::uint8_t* outEnd);

// UTF-16LE units to a single-byte charset through the writer's inverse
// table, in blocks of 8 (scalar) or 16 units; stops before a block with a
// unit that is not in the table.
TAdvance Utf16ToSingleByteScalar(const TInverseTable& inverse, const std::uint8_t* in, const std::uint8_t* inEnd,
                                 std::uint8_t* out, std::uint8_t* outEnd);
TAdvance Utf16ToSingleByteSse2(const TInverseTable& inverse, const std::uint8_t* in, const std::uint8_t* inEnd,
                               std::uint8_t* out, std::uint8_t* outEnd);

// UTF-16LE to UTF-8 (every unit is encodable, surrogate halves one by one).
TAdvance Utf16ToUtf8Scalar(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd);
TAdvance Utf16ToUtf8Ssse3(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd);

// UTF-8 to UTF-16LE: the reads of one to three bytes that give a unit, as
// the lenient UTF-8 step reads them (a continuation byte's high bits
// unseen). The vector form takes only whole blocks of 16 bytes of
// well-formed sequences, so the caller goes on with the scalar form where
// it stops at once.
TAdvance Utf8ToUtf16Scalar(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd);
TAdvance Utf8ToUtf16Ssse3(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd);

}  // namespace wrenfold::bulk_kernels
