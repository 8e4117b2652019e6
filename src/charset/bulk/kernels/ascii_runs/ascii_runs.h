#pragma once

// Runs of ASCII code units moved between one-byte and two-byte (UTF-16LE)
// forms in bulk. Each function takes units from the front of `in` while they
// lie in [lo, 0x7F] (lo is 0 or 1: where U+0000 or byte 0 has no direct
// form, the caller passes 1), writes them to `out` and returns how many it
// took. `out` needs room for all `count` units, and nothing past that room
// is written; no byte of `in` past its `count` units is read. Every form
// gives the results of the scalar one.

#include <cstddef>
#include <cstdint>

#include "cpu/forms.h"

namespace wrenfold::ascii_runs {

using TRun = std::size_t(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);

// Bytes to bytes; bytes to UTF-16LE units; UTF-16LE units (`count` units,
// 2 * count bytes) to bytes. The scalar forms (runs_scalar.cpp) define the
// results, the others (runs_SET.cpp) are built for their sets.
TRun CopyScalar, WidenScalar, NarrowScalar;
TRun CopySse2, WidenSse2, NarrowSse2;
TRun CopyAvx2, WidenAvx2, NarrowAvx2;
TRun CopyAvx512, WidenAvx512, NarrowAvx512;

using cpu::TInstructionSet;

inline constexpr cpu::TForm<TRun> kCopy[] = {
    {TInstructionSet::Scalar, CopyScalar},
    {TInstructionSet::Sse2, CopySse2},
    {TInstructionSet::Avx2, CopyAvx2},
    {TInstructionSet::Avx512, CopyAvx512},
};
inline constexpr cpu::TForm<TRun> kWiden[] = {
    {TInstructionSet::Scalar, WidenScalar},
    {TInstructionSet::Sse2, WidenSse2},
    {TInstructionSet::Avx2, WidenAvx2},
    {TInstructionSet::Avx512, WidenAvx512},
};
inline constexpr cpu::TForm<TRun> kNarrow[] = {
    {TInstructionSet::Scalar, NarrowScalar},
    {TInstructionSet::Sse2, NarrowSse2},
    {TInstructionSet::Avx2, NarrowAvx2},
    {TInstructionSet::Avx512, NarrowAvx512},
};

}  // namespace wrenfold::ascii_runs
