#pragma once

// The UTF-7 writer over UTF-16LE units in blocks of 16 (block_writer.h):
// which units of a block are direct, and the writer's bytes for many units
// at once. Each gives what the writer's step in utf7_steps.h gives a unit
// at a time; every vector form (write_SET.cpp) gives the results of its
// scalar one (write_scalar.cpp).

#include <array>
#include <cstddef>
#include <cstdint>

#include "charset/utf7.h"
#include "charset/utf7_steps.h"
#include "cpu/forms.h"

namespace wrenfold::bulk_utf7 {

// The 16 UTF-16LE units at `in` (32 bytes): bit i set where unit i is
// written as its own byte outside a run; the units' low bytes to `out` (16
// bytes), of which those of the direct units count.
using TDirectBlock = unsigned(const std::uint8_t* in, std::uint8_t* out);
TDirectBlock DirectBlockScalar, DirectBlockSse2, DirectBlockSsse3;

// Two base64 characters for each 12 bits, the first in the low byte;
// filled from the alphabet (base64_pairs.cpp).
struct TBase64Pairs {
    std::array<std::uint16_t, 4096> Pair{};
    void Fill();
};

struct TEncoded {
    std::size_t Units = 0;  // UTF-16LE units taken
    std::size_t Bytes = 0;  // bytes written
};

// The writer's bytes for the UTF-16LE units at `in` (`units` of them, two
// bytes each) into `out` (`room` bytes), carrying on from `state` and
// leaving it as the writer would be after the units taken: all of them
// where the room suffices, and at least one where it has kMinRoom. Bytes
// of `out` past those written, within `room`, may be written too.
inline constexpr std::size_t kMinRoom = kUtf7MaxUnitLength;
using TEncode = TEncoded(TUtf7WriteState& state, const TBase64Pairs& pairs, const std::uint8_t* in, std::size_t units,
                         std::uint8_t* out, std::size_t room);
TEncode EncodeUtf16Scalar, EncodeUtf16Sse2, EncodeUtf16Ssse3;

using cpu::TInstructionSet;

inline constexpr cpu::TForm<TDirectBlock> kDirectBlock[] = {
    {TInstructionSet::Scalar, DirectBlockScalar},
    {TInstructionSet::Sse2, DirectBlockSse2},
    {TInstructionSet::Ssse3, DirectBlockSsse3},
};
inline constexpr cpu::TForm<TEncode> kEncodeUtf16[] = {
    {TInstructionSet::Scalar, EncodeUtf16Scalar},
    {TInstructionSet::Sse2, EncodeUtf16Sse2},
    {TInstructionSet::Ssse3, EncodeUtf16Ssse3},
};

}  // namespace wrenfold::bulk_utf7
