#pragma once

// A single-byte charset to UTF-16LE and back, a whole block at a time
// (kernel_support.h says what a block kernel does).

#include <array>
#include <cstddef>
#include <cstdint>

#include "charset/bulk/kernels/kernel_support.h"
#include "charset/bulk/kernels/single_byte/inverse_table.h"
#include "cpu/forms.h"

namespace wrenfold::bulk_kernels {

// A single-byte table as it is, and with the mark of a byte without
// character: the unit, plus kNoCharacter where the unit is 0
// (decode_table.cpp).
struct TDecodeTable {
    TCodeTable Units{};
    std::array<std::uint32_t, 256> Marked{};
};
inline constexpr std::uint32_t kNoCharacter = 0x10000;
TDecodeTable MakeDecodeTable(const TCodeTable& table);

// Bytes of a single-byte charset to UTF-16LE, in blocks of 16 bytes (64
// with AVX-512); a block with a byte without character is left to the
// caller.
using TSingleByteToUtf16 = TAdvance(const TDecodeTable& table, const std::uint8_t* in, const std::uint8_t* inEnd,
                                    std::uint8_t* out, std::uint8_t* outEnd);
// UTF-16LE units to a single-byte charset through the writer's inverse
// table, in blocks of 8 (scalar), 16 or 64 units; stops before a block with
// a unit that is not in the table.
using TUtf16ToSingleByte = TAdvance(const TInverseTable& inverse, const std::uint8_t* in, const std::uint8_t* inEnd,
                                    std::uint8_t* out, std::uint8_t* outEnd);

// decode_SET.cpp and encode_SET.cpp. No AVX2 forms: a table look-up in AVX2
// is a gather, which was measured slower than the SSE2 forms' loads one by
// one. The AVX-512 forms hold the table in registers and need VBMI.
TSingleByteToUtf16 SingleByteToUtf16Scalar, SingleByteToUtf16Sse2, SingleByteToUtf16Avx512;
TUtf16ToSingleByte Utf16ToSingleByteScalar, Utf16ToSingleByteSse2, Utf16ToSingleByteAvx512;

inline constexpr cpu::TForm<TSingleByteToUtf16> kSingleByteToUtf16[] = {
    {cpu::TInstructionSet::Scalar, SingleByteToUtf16Scalar},
    {cpu::TInstructionSet::Sse2, SingleByteToUtf16Sse2},
    {cpu::TInstructionSet::Avx512, SingleByteToUtf16Avx512, cpu::TExtension::Vbmi},
};
inline constexpr cpu::TForm<TUtf16ToSingleByte> kUtf16ToSingleByte[] = {
    {cpu::TInstructionSet::Scalar, Utf16ToSingleByteScalar},
    {cpu::TInstructionSet::Sse2, Utf16ToSingleByteSse2},
    {cpu::TInstructionSet::Avx512, Utf16ToSingleByteAvx512, cpu::TExtension::Vbmi},
};

}  // namespace wrenfold::bulk_kernels
