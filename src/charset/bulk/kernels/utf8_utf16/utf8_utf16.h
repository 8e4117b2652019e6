#pragma once

// UTF-8 to UTF-16LE and back, a whole block at a time (kernel_support.h
// says what a block kernel does).

#include <cstddef>
#include <cstdint>

#include "charset/bulk/kernels/kernel_support.h"
#include "cpu/forms.h"

namespace wrenfold::bulk_kernels {

using TUtfToUtf = TAdvance(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd);

// UTF-8 to UTF-16LE (decode_SET.cpp): the reads of one to three bytes that
// give a unit, as the lenient UTF-8 step reads them (a continuation byte's
// high bits unseen). The vector forms take only whole blocks of 16, 32 or
// 64 bytes of well-formed sequences, and leave a read that only the
// reader's leniency gives to the scalar form, so the caller goes on with
// the scalar form where one stops at once.
TUtfToUtf Utf8ToUtf16Scalar, Utf8ToUtf16Ssse3, Utf8ToUtf16Avx2, Utf8ToUtf16Avx512;
// UTF-16LE to UTF-8 (encode_SET.cpp): every unit is encodable, surrogate
// halves one by one.
TUtfToUtf Utf16ToUtf8Scalar, Utf16ToUtf8Ssse3, Utf16ToUtf8Avx2, Utf16ToUtf8Avx512;

// The AVX-512 forms compress a block's units or bytes into place with
// VBMI2.
inline constexpr cpu::TForm<TUtfToUtf> kUtf8ToUtf16[] = {
    {cpu::TInstructionSet::Scalar, Utf8ToUtf16Scalar},
    {cpu::TInstructionSet::Ssse3, Utf8ToUtf16Ssse3},
    {cpu::TInstructionSet::Avx2, Utf8ToUtf16Avx2},
    {cpu::TInstructionSet::Avx512, Utf8ToUtf16Avx512, cpu::TExtension::Vbmi2},
};
inline constexpr cpu::TForm<TUtfToUtf> kUtf16ToUtf8[] = {
    {cpu::TInstructionSet::Scalar, Utf16ToUtf8Scalar},
    {cpu::TInstructionSet::Ssse3, Utf16ToUtf8Ssse3},
    {cpu::TInstructionSet::Avx2, Utf16ToUtf8Avx2},
    {cpu::TInstructionSet::Avx512, Utf16ToUtf8Avx512, cpu::TExtension::Vbmi2},
};

// UTF-16LE to UTF-8 as the standard charsets write it: the same bytes, up
// to the first block that holds a surrogate half, which the standard
// loop's step reads (as a pair, or refused). The AVX-512 form
// (encode_avx512.cpp) checks each block for halves as it converts it, in
// one pass; the others (encode_plain.cpp) find the first half with the
// surrogate scan of their set, then convert up to it.
TUtfToUtf Utf16ToUtf8PlainScalar, Utf16ToUtf8PlainSsse3, Utf16ToUtf8PlainAvx2, Utf16ToUtf8PlainAvx512;

inline constexpr cpu::TForm<TUtfToUtf> kUtf16ToUtf8Plain[] = {
    {cpu::TInstructionSet::Scalar, Utf16ToUtf8PlainScalar},
    {cpu::TInstructionSet::Ssse3, Utf16ToUtf8PlainSsse3},
    {cpu::TInstructionSet::Avx2, Utf16ToUtf8PlainAvx2},
    {cpu::TInstructionSet::Avx512, Utf16ToUtf8PlainAvx512, cpu::TExtension::Vbmi2},
};

}  // namespace wrenfold::bulk_kernels
