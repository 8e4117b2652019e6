#pragma once

// The UTF-7 reader's pieces that take many bytes at once: the classes of a
// window of 64 bytes, direct text outside a run, and a run's base64
// characters eight or more at a time. Each gives what the steps in
// utf7_steps.h give one byte at a time; every vector form (read_SET.cpp)
// gives the results of its scalar one (read_scalar.cpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "charset/utf7.h"
#include "charset/utf7_steps.h"
#include "cpu/forms.h"

namespace wrenfold::bulk_utf7 {

// Outside a run: the leading bytes of `in` (at most `count`) that are
// neither "+", 0 nor above 0x7F, each a read of its own value; written as
// bytes, or as UTF-16LE units (`out` then needs 2 * count bytes); the count
// taken. Bytes of `out` past those taken, within its room for `count`, may
// be written too.
using TDirect = std::size_t(const std::uint8_t* in, std::size_t count, std::uint8_t* out);
TDirect DirectBytesScalar, DirectBytesSse2, DirectBytesAvx2, DirectBytesAvx512;
TDirect DirectUnitsScalar, DirectUnitsSse2, DirectUnitsAvx2, DirectUnitsAvx512;

// The base64 characters' values, filled from the reader's own test of the
// character ranges and the decode table (base64_values.cpp).
struct TBase64Values {
    // The 6-bit value, 0xFF for every other byte.
    std::array<std::uint8_t, 256> Value{};
    // For the character at place k of a group: its value at its place in
    // the group's 24 bits, or for any other byte bit 24 + k alone.
    std::array<std::array<std::uint32_t, 256>, 4> Placed{};
    // The same as bits of three units in UTF-16LE (the first unit lowest),
    // for the runs that start with an even byte count. A group's three
    // bytes are the first unit's high and low bytes and the second's high
    // byte (First), or the second unit's low byte and the third unit's
    // (Second). Any other byte at place k: bit 16 + k alone in First (a
    // byte that no character of a first group fills), 48 + k in Second.
    std::array<std::array<std::uint32_t, 256>, 4> First{};
    std::array<std::array<std::uint64_t, 256>, 4> Second{};
    void Fill();
};

// The bytes of a window of 64, one bit each, bit i for byte i.
struct TWindow {
    static constexpr std::size_t kSize = 64;
    std::uint64_t Stop = 0;    // "+", 0 or above 0x7F: where direct text stops
    std::uint64_t Base64 = 0;  // base64 characters, "+" among them
    std::uint64_t Dash = 0;    // "-"
    // The window's bytes as UTF-16LE units, and slack for direct text to
    // be copied in whole blocks of 16 units.
    std::uint8_t Wide[2 * kSize + 32];
};
using TClassify = void(const std::uint8_t* in, TWindow& window);
TClassify ClassifyScalar, ClassifySse2, ClassifyAvx2, ClassifyAvx512;

// Eight base64 characters from `in` at once: their values, the first
// character highest, as 48 bits.
inline std::uint64_t DecodeEightValid(const TBase64Values& values, const std::uint8_t* in) {
    const auto& placed = values.Placed;
    const std::uint32_t a = placed[0][in[0]] | placed[1][in[1]] | placed[2][in[2]] | placed[3][in[3]];
    const std::uint32_t b = placed[0][in[4]] | placed[1][in[5]] | placed[2][in[6]] | placed[3][in[7]];
    return std::uint64_t{a} << 24 | b;
}

// The first `count` (0 to 8) of the eight bytes at `in`, base64
// characters, as DecodeEightValid gives them, and zero bits for the bytes
// after them, whatever they are: what a run's last group gets for the
// characters it lacks.
inline std::uint64_t DecodeLeading(const TBase64Values& values, const std::uint8_t* in, unsigned count) {
    const auto& placed = values.Placed;
    const std::uint32_t a = placed[0][in[0]] | placed[1][in[1]] | placed[2][in[2]] | placed[3][in[3]];
    const std::uint32_t b = placed[0][in[4]] | placed[1][in[5]] | placed[2][in[6]] | placed[3][in[7]];
    // The marks of bytes that are no base64 characters lie above a group's
    // 24 bits: the second group's are cleared here, the first group's go
    // with everything past `count`.
    static constexpr std::uint64_t kLeading[] = {0,
                                                 0xFC0000000000u,
                                                 0xFFF000000000u,
                                                 0xFFFFC0000000u,
                                                 0xFFFFFF000000u,
                                                 0xFFFFFFFC0000u,
                                                 0xFFFFFFFFF000u,
                                                 0xFFFFFFFFFFC0u,
                                                 0xFFFFFFFFFFFFu};
    return (std::uint64_t{a} << 24 | (b & 0xFFFFFF)) & kLeading[count];
}

// DecodeEightValid's and DecodeLeading's bits, with an even byte count
// before them: the three units that they complete (or would, with zero
// bits), as UTF-16LE in the low 48 bits.
inline std::uint64_t DecodeEightUnits(const TBase64Values& values, const std::uint8_t* in) {
    const auto& first = values.First;
    const auto& second = values.Second;
    const std::uint32_t a = first[0][in[0]] | first[1][in[1]] | first[2][in[2]] | first[3][in[3]];
    const std::uint64_t b = second[0][in[4]] | second[1][in[5]] | second[2][in[6]] | second[3][in[7]];
    return a | b;
}

inline std::uint64_t DecodeLeadingUnits(const TBase64Values& values, const std::uint8_t* in, unsigned count) {
    const auto& first = values.First;
    const auto& second = values.Second;
    const std::uint32_t a = first[0][in[0]] | first[1][in[1]] | first[2][in[2]] | first[3][in[3]];
    const std::uint64_t b = second[0][in[4]] | second[1][in[5]] | second[2][in[6]] | second[3][in[7]];
    // The bits of the first `count` characters (the top 6 * count of 48),
    // by where their bits go.
    static constexpr auto kLeading = [] {
        std::array<std::uint64_t, 9> leading{};
        for (unsigned n = 1; n <= 8; ++n) {
            const std::uint64_t top = ((std::uint64_t{1} << 48) - 1) & ~((std::uint64_t{1} << (48 - 6 * n)) - 1);
            const std::uint64_t g0 = top >> 24;
            const std::uint64_t g1 = top & 0xFFFFFF;
            leading[n] = g0 >> 8 | (g0 & 0xFF) << 24 | (g1 & 0xFF0000) | (g1 & 0xFFFF) << 32;
        }
        return leading;
    }();
    // The first group's marks are cleared here, the second's with
    // everything past `count`.
    return ((a & 0xFF00FFFFu) | b) & kLeading[count];
}

// A run's characters taken at once: the first `chars` (1 to 64) bytes at
// `in`, every one a base64 character, from a group boundary with an even
// byte count before them. Their first `units` units (those that the
// characters complete, at most 24) to `out` as UTF-16LE, the bits of a
// last group's missing characters zero, as DecodeLeadingUnits gives them.
// False where one of those units is 0, which a read does not deliver: the
// caller then takes the characters group by group. Reads no byte past the
// eight after the characters' last whole group; may write up to 32 bytes
// past the units. The vector forms compute the values from the characters.
using TDecodeRun = bool(const TBase64Values& values, const std::uint8_t* in, unsigned chars, unsigned units,
                        std::uint8_t* out);
TDecodeRun DecodeRunUnitsScalar, DecodeRunUnitsAvx2, DecodeRunUnitsAvx512;

// How a run ends after `chars` (0 to 7) more characters from a group
// boundary, with an odd byte count before them or not (`odd`): bit 2
// set where its last group leaves half a unit, which fails; bits 0 and 1
// the units that the characters complete.
inline unsigned RunEnding(unsigned chars, bool odd) {
    // Index: chars * 2 + odd. 0 chars: no units, never failing (odd or
    // not: after whole groups a half unit is dropped); then 1 or 2 chars
    // give one byte, 3 give two, 4 give three, and so on.
    constexpr std::uint64_t kTable = [] {
        std::uint64_t table = 0;
        for (unsigned n = 0; n < 8; ++n) {
            for (unsigned odd = 0; odd < 2; ++odd) {
                constexpr unsigned kPartial[] = {0, 1, 1, 2};
                const unsigned total = odd + 3 * (n / 4) + kPartial[n % 4];
                const unsigned fails = n % 4 != 0 && total % 2 != 0 ? 4u : 0u;
                table |= std::uint64_t{fails | total / 2} << (4 * (2 * n + odd));
            }
        }
        return table;
    }();
    return static_cast<unsigned>(kTable >> (4 * (2 * chars + (odd ? 1u : 0u)))) & 0xF;
}

// Six bytes (`bits`, first highest) after a run's bytes so far: with an
// odd count before them (`odd`) the high byte `high` comes first. The
// units they complete, in order, as bits 40, 24 and 8 of the result (16
// bits each); its low byte is the high byte that an odd count leaves.
inline std::uint64_t UnitsOfSix(std::uint64_t bits, bool odd, std::uint8_t high) {
    return odd ? (std::uint64_t{high} << 48 | bits) : bits << 8;
}

inline char16_t UnitOfSix(std::uint64_t units, unsigned k) { return static_cast<char16_t>(units >> (40 - 16 * k)); }

using cpu::TInstructionSet;

inline constexpr cpu::TForm<TClassify> kClassify[] = {
    {TInstructionSet::Scalar, ClassifyScalar},
    {TInstructionSet::Sse2, ClassifySse2},
    {TInstructionSet::Avx2, ClassifyAvx2},
    {TInstructionSet::Avx512, ClassifyAvx512},
};
inline constexpr cpu::TForm<TDirect> kDirectBytes[] = {
    {TInstructionSet::Scalar, DirectBytesScalar},
    {TInstructionSet::Sse2, DirectBytesSse2},
    {TInstructionSet::Avx2, DirectBytesAvx2},
    {TInstructionSet::Avx512, DirectBytesAvx512},
};
inline constexpr cpu::TForm<TDirect> kDirectUnits[] = {
    {TInstructionSet::Scalar, DirectUnitsScalar},
    {TInstructionSet::Sse2, DirectUnitsSse2},
    {TInstructionSet::Avx2, DirectUnitsAvx2},
    {TInstructionSet::Avx512, DirectUnitsAvx512},
};
inline constexpr cpu::TForm<TDecodeRun> kDecodeRunUnits[] = {
    {TInstructionSet::Scalar, DecodeRunUnitsScalar},
    {TInstructionSet::Avx2, DecodeRunUnitsAvx2},
    {TInstructionSet::Avx512, DecodeRunUnitsAvx512},
};

}  // namespace wrenfold::bulk_utf7
