#pragma once

// UTF-32 in either byte order to UTF-16LE and back, a whole block at a time
// (kernel_support.h says what a block kernel does). Both take only what
// needs no step: values below U+10000 that are no surrogate half one way,
// units that are no surrogate half the other; a block with anything else
// is left to the caller's steps, which refuse it or join its pair.

#include <cstddef>
#include <cstdint>

#include "charset/bulk/kernels/kernel_support.h"
#include "cpu/forms.h"

namespace wrenfold::bulk_kernels {

// `big`: the UTF-32 side is big-endian.
using TUtf32ToUtf16 = TAdvance(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                               std::uint8_t* outEnd, bool big);
using TUtf16ToUtf32 = TAdvance(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                               std::uint8_t* outEnd, bool big);

// convert_SET.cpp: the scalar forms a value or unit at a time, the others
// 8 (SSSE3), 16 (AVX2) or 32 (AVX-512) at a time.
TUtf32ToUtf16 Utf32ToUtf16Scalar, Utf32ToUtf16Ssse3, Utf32ToUtf16Avx2, Utf32ToUtf16Avx512;
TUtf16ToUtf32 Utf16ToUtf32Scalar, Utf16ToUtf32Ssse3, Utf16ToUtf32Avx2, Utf16ToUtf32Avx512;

inline constexpr cpu::TForm<TUtf32ToUtf16> kUtf32ToUtf16[] = {
    {cpu::TInstructionSet::Scalar, Utf32ToUtf16Scalar},
    {cpu::TInstructionSet::Ssse3, Utf32ToUtf16Ssse3},
    {cpu::TInstructionSet::Avx2, Utf32ToUtf16Avx2},
    {cpu::TInstructionSet::Avx512, Utf32ToUtf16Avx512},
};
inline constexpr cpu::TForm<TUtf16ToUtf32> kUtf16ToUtf32[] = {
    {cpu::TInstructionSet::Scalar, Utf16ToUtf32Scalar},
    {cpu::TInstructionSet::Ssse3, Utf16ToUtf32Ssse3},
    {cpu::TInstructionSet::Avx2, Utf16ToUtf32Avx2},
    {cpu::TInstructionSet::Avx512, Utf16ToUtf32Avx512},
};

}  // namespace wrenfold::bulk_kernels
