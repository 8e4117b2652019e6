#pragma once

// The UTF-7 writer over UTF-16LE units in blocks (block_writer.h):
// which units of a block are direct, and the writer's bytes for many units
// at once. Each gives what the writer's step in utf7_steps.h gives a unit
// at a time; every vector form (write_SET.cpp) gives the results of its
// scalar one (write_scalar.cpp).

#include <array>
#include <cstddef>
#include <cstdint>

#include "charset/utf7.h"
#include "charset/utf7_steps.h"
#include "encoding/encoding_tables.h"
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
// The table depends on nothing but the alphabet: made once for the process
// (8 KB that every converter would otherwise fill again).
const TBase64Pairs& SharedBase64Pairs();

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
TEncode EncodeUtf16Scalar, EncodeUtf16Sse2, EncodeUtf16Ssse3, EncodeUtf16Avx2, EncodeUtf16Avx512;

// The same by RFC 2152's rules, as the standard writer writes UTF-7 (its
// state as whole bytes, standard/utf7.h): the comma written as itself, and
// a run of 3m+1 units closed with three characters rather than four.
TEncode EncodeUtf16StandardScalar, EncodeUtf16StandardSse2, EncodeUtf16StandardSsse3, EncodeUtf16StandardAvx2,
    EncodeUtf16StandardAvx512;

// The steps of those rules, on the same state: the end of a run (with "-"
// where asked), and a unit.
inline std::uint8_t* CloseUtf7Standard(TUtf7WriteState& state, bool withDash, std::uint8_t* out) {
    if (!state.InBase64) return out;
    const std::uint8_t b0 = state.Group[0], b1 = state.Group[1];
    if (state.GroupCount >= 1) *out++ = static_cast<std::uint8_t>(Base64Alphabet[b0 >> 2]);
    if (state.GroupCount == 1) *out++ = static_cast<std::uint8_t>(Base64Alphabet[(b0 & 0x03) << 4]);
    if (state.GroupCount == 2) {
        *out++ = static_cast<std::uint8_t>(Base64Alphabet[(b0 & 0x03) << 4 | b1 >> 4]);
        *out++ = static_cast<std::uint8_t>(Base64Alphabet[(b1 & 0x0F) << 2]);
    }
    if (withDash) *out++ = '-';
    state.InBase64 = false;
    state.GroupCount = 0;
    return out;
}

inline std::size_t EncodeUtf7Standard(TUtf7WriteState& state, char16_t unit, std::uint8_t* out) {
    const TUtf7UnitClass kind = unit == ',' ? TUtf7UnitClass::DirectNoDash : Utf7UnitClass(unit);
    if (kind != TUtf7UnitClass::DirectNoDash && kind != TUtf7UnitClass::DirectWithDash) {
        return EncodeUtf7(state, unit, out);
    }
    std::uint8_t* end = CloseUtf7Standard(state, kind == TUtf7UnitClass::DirectWithDash, out);
    *end++ = static_cast<std::uint8_t>(unit);
    return static_cast<std::size_t>(end - out);
}

using cpu::TInstructionSet;

inline constexpr cpu::TForm<TDirectBlock> kDirectBlock[] = {
    {TInstructionSet::Scalar, DirectBlockScalar},
    {TInstructionSet::Sse2, DirectBlockSse2},
    {TInstructionSet::Ssse3, DirectBlockSsse3},
};
inline constexpr cpu::TForm<TEncode> kEncodeUtf16[] = {
    {TInstructionSet::Scalar, EncodeUtf16Scalar}, {TInstructionSet::Sse2, EncodeUtf16Sse2},
    {TInstructionSet::Ssse3, EncodeUtf16Ssse3},   {TInstructionSet::Avx2, EncodeUtf16Avx2},
    {TInstructionSet::Avx512, EncodeUtf16Avx512},
};
inline constexpr cpu::TForm<TEncode> kEncodeUtf16Standard[] = {
    {TInstructionSet::Scalar, EncodeUtf16StandardScalar}, {TInstructionSet::Sse2, EncodeUtf16StandardSse2},
    {TInstructionSet::Ssse3, EncodeUtf16StandardSsse3},   {TInstructionSet::Avx2, EncodeUtf16StandardAvx2},
    {TInstructionSet::Avx512, EncodeUtf16StandardAvx512},
};

}  // namespace wrenfold::bulk_utf7
