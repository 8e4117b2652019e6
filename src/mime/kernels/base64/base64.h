#pragma once

// The base64 coders' inner loops.
//
// Decoding: whole quanta of four alphabet characters, taken from the front
// of the input up to the first quantum that holds anything else, which the
// decoder's step then reads, so that every fault and its offset comes from
// the step. With `lineBreaks`, CR and LF between quanta are passed over, as
// the step of a mode that takes line breaks passes them over. A form may
// read no byte past `end` and write no byte past out + (end - in) / 4 * 3.
//
// Encoding: every whole group of three bytes of the input (nothing can
// fail), the one or two bytes after them left to the encoder to hold. With
// lines, a line break goes before a group that would make the line longer
// than its columns, and never after the last group: the encoder ends the
// last line itself. A form writes exactly the bytes the scalar form writes
// and no byte past them, and reads no byte past `end`.

#include <cstddef>
#include <cstdint>

#include "cpu/forms.h"
#include "mime/kernels/kernel_support.h"

namespace wrenfold::mime::kernels {

using TDecodeBase64 = TAdvance(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out, bool lineBreaks);

// The scalar form (decode_scalar.cpp) defines the result; the SSSE3 and
// AVX2 ones (decode_SET.cpp, one method over a width wrapper in decode.h)
// check and turn 16 or 32 characters at a time, a line's break inside a
// register passed over where it falls between quanta; the AVX-512 one
// takes 64 characters a block with the line breaks compressed out.
TDecodeBase64 DecodeBase64QuantaScalar, DecodeBase64QuantaSsse3, DecodeBase64QuantaAvx2, DecodeBase64QuantaAvx512;

inline constexpr cpu::TForm<TDecodeBase64> kDecodeBase64[] = {
    {cpu::TInstructionSet::Scalar, DecodeBase64QuantaScalar},
    {cpu::TInstructionSet::Ssse3, DecodeBase64QuantaSsse3},
    {cpu::TInstructionSet::Avx2, DecodeBase64QuantaAvx2},
    {cpu::TInstructionSet::Avx512, DecodeBase64QuantaAvx512, cpu::TExtension::Vbmi2},
};

// The encoder's lines: `Columns` characters each (a multiple of four, so
// that no group straddles two lines; 0 for one run of characters), each
// ended by CR LF or by LF; `Column`, the characters of the line being
// written, which a form takes and gives back.
struct TEncodeLines {
    std::size_t Columns = 0;
    bool Crlf = true;
    std::size_t Column = 0;
};

using TEncodeBase64 = TAdvance(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out, TEncodeLines& lines);

// The scalar form (encode_scalar.cpp) defines the result; the AVX2 form
// turns 24 bytes into 32 characters a register, the AVX-512 VBMI one 48
// into 64, each line's end and its break stored from the register that
// holds them.
TEncodeBase64 EncodeBase64GroupsScalar, EncodeBase64GroupsAvx2, EncodeBase64GroupsAvx512;

inline constexpr cpu::TForm<TEncodeBase64> kEncodeBase64[] = {
    {cpu::TInstructionSet::Scalar, EncodeBase64GroupsScalar},
    {cpu::TInstructionSet::Avx2, EncodeBase64GroupsAvx2},
    {cpu::TInstructionSet::Avx512, EncodeBase64GroupsAvx512, cpu::TExtension::Vbmi},
};

}  // namespace wrenfold::mime::kernels
