#pragma once

// The base64 decoder's inner loop: whole quanta of four alphabet
// characters, taken from the front of the input up to the first quantum
// that holds anything else, which the decoder's step then reads, so that
// every fault and its offset comes from the step. With `lineBreaks`, CR and
// LF between quanta are passed over, as the step of a mode that takes line
// breaks passes them over. A form may read no byte past `end` and write no
// byte past out + (end - in) / 4 * 3.

#include <cstdint>

#include "cpu/forms.h"
#include "mime/kernels/kernel_support.h"

namespace wrenfold::mime::kernels {

using TDecodeBase64 = TAdvance(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out, bool lineBreaks);

// The scalar form (decode_scalar.cpp) defines the result; the others
// (decode_SET.cpp, one method over a width wrapper in decode.h) check and
// turn 16 or 32 characters at a time. No AVX-512 form yet: the AVX2 one
// serves there.
TDecodeBase64 DecodeBase64QuantaScalar, DecodeBase64QuantaSsse3, DecodeBase64QuantaAvx2;

inline constexpr cpu::TForm<TDecodeBase64> kDecodeBase64[] = {
    {cpu::TInstructionSet::Scalar, DecodeBase64QuantaScalar},
    {cpu::TInstructionSet::Ssse3, DecodeBase64QuantaSsse3},
    {cpu::TInstructionSet::Avx2, DecodeBase64QuantaAvx2},
};

}  // namespace wrenfold::mime::kernels
