#pragma once

// Whether bytes are well-formed UTF-8 by RFC 3629 as a whole, none cut
// short at the end: where the standard loops may hand a stretch of UTF-8
// to the system's kernel, which reads well-formed sequences as the
// standard reader does. No byte past `count` is read.

#include <cstddef>
#include <cstdint>

#include "cpu/forms.h"

namespace wrenfold::bulk_standard {

using TWellFormed = bool(const std::uint8_t* in, std::size_t count);

// The scalar form (check_scalar.cpp) walks the standard reader's step; the
// others check after Keiser and Lemire (keiser_lemire.h).
TWellFormed Utf8WellFormedScalar;
TWellFormed Utf8WellFormedSsse3;
TWellFormed Utf8WellFormedAvx2;
TWellFormed Utf8WellFormedAvx512;

inline constexpr cpu::TForm<TWellFormed> kUtf8WellFormed[] = {
    {cpu::TInstructionSet::Scalar, Utf8WellFormedScalar},
    {cpu::TInstructionSet::Ssse3, Utf8WellFormedSsse3},
    {cpu::TInstructionSet::Avx2, Utf8WellFormedAvx2},
    {cpu::TInstructionSet::Avx512, Utf8WellFormedAvx512},
};

}  // namespace wrenfold::bulk_standard
