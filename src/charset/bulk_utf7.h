#pragma once

// The UTF-7 pieces of the bulk path that work on many bytes or units at
// once: direct text outside a run, eight base64 characters as 48 bits, and
// the writer over UTF-16LE units. Each gives what the steps in utf7.h give
// one byte or unit at a time. Where a function has a scalar and an SSE2
// form, both give the same results, and the unsuffixed name picks SSE2
// where the processor has it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "charset/ascii_runs.h"
#include "charset/utf7.h"

namespace wrenfold::bulk_utf7 {

// --- Reading -------------------------------------------------------------------

// Outside a run: the leading bytes of `in` (at most `count`) that are
// neither "+", 0 nor above 0x7F, each a read of its own value; written as
// bytes, or as UTF-16LE units (`out` then needs 2 * count bytes); the count
// taken. Bytes of `out` past those taken, within its room for `count`, may
// be written too.
std::size_t DirectBytesScalar(const std::uint8_t* in, std::size_t count, std::uint8_t* out);
std::size_t DirectUnitsScalar(const std::uint8_t* in, std::size_t count, std::uint8_t* out);
std::size_t DirectBytesSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out);
std::size_t DirectUnitsSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out);

inline std::size_t DirectBytes(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    return ascii_runs::HaveSse2() ? DirectBytesSse2(in, count, out) : DirectBytesScalar(in, count, out);
}
inline std::size_t DirectUnits(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    return ascii_runs::HaveSse2() ? DirectUnitsSse2(in, count, out) : DirectUnitsScalar(in, count, out);
}

// The 6-bit values of base64 characters, 0xFF for every other byte.
using TValues = std::array<std::uint8_t, 256>;

// Eight characters from `in` at once. Valid: how many of them lead that
// are base64 characters (0 to 8). Bits: their values, the first character
// highest, as 48 bits; the characters from the first invalid one on count
// as zero bits, which is what a run's last group gets for the characters it
// lacks.
struct TEightChars {
    unsigned Valid = 0;
    std::uint64_t Bits = 0;
};

inline TEightChars DecodeEight(const TValues& values, const std::uint8_t* in) {
    std::uint64_t v = 0;
    for (unsigned k = 0; k < 8; ++k) v |= std::uint64_t{values[in[k]]} << (8 * k);
    // An invalid character's 0xFF has its top bit set; a value never has.
    const std::uint64_t bad = v & 0x8080808080808080u;
    const unsigned valid = bad == 0 ? 8u : static_cast<unsigned>(__builtin_ctzll(bad)) / 8;
    // The bytes from the first invalid one on, cleared.
    if (valid < 8) v &= (std::uint64_t{1} << (8 * valid)) - 1;
    // Pairs of values to 12 bits, then pairs of those to 24, first highest.
    const std::uint64_t twelve = ((v & 0x00FF00FF00FF00FFu) << 6) | ((v >> 8) & 0x00FF00FF00FF00FFu);
    const std::uint64_t groups = ((twelve & 0x0000FFFF0000FFFFu) << 12) | ((twelve >> 16) & 0x0000FFFF0000FFFFu);
    return {valid, (groups & 0xFFFFFFu) << 24 | groups >> 32};
}

// The bytes that the first `chars` characters of a run's groups give
// (whole groups of four, then the last group's 0 to 3).
inline unsigned BytesOfChars(unsigned chars) {
    constexpr unsigned kPartial = 0x2110;  // 0, 1, 1 and 2 bytes, 4 bits each
    return 3 * (chars / 4) + ((kPartial >> (4 * (chars % 4))) & 0xF);
}

// Six bytes (`bits`, first highest) after a run's bytes so far: with an
// odd count before them (`odd`) the high byte `high` comes first. The
// units they complete, in order, as bits 40, 24 and 8 of the result (16
// bits each); its low byte is the high byte that an odd count leaves.
inline std::uint64_t UnitsOfSix(std::uint64_t bits, bool odd, std::uint8_t high) {
    return odd ? (std::uint64_t{high} << 48 | bits) : bits << 8;
}

inline char16_t UnitAt(std::uint64_t units, unsigned k) {
    return static_cast<char16_t>(units >> (40 - 16 * k));
}

// --- Writing -------------------------------------------------------------------

// Outside a run: the leading UTF-16LE units of `in` (at most `count`) that
// the writer writes as their own byte with no run to close; those bytes to
// `out`, the count taken. Bytes of `out` past those taken, within its room
// for `count`, may be written too.
std::size_t EncodeDirectScalar(const std::uint8_t* in, std::size_t count, std::uint8_t* out);
std::size_t EncodeDirectSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out);

inline std::size_t EncodeDirect(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    return ascii_runs::HaveSse2() ? EncodeDirectSse2(in, count, out) : EncodeDirectScalar(in, count, out);
}

struct TEncoded {
    std::size_t Units = 0;  // UTF-16LE units taken
    std::size_t Bytes = 0;  // bytes written
};

// The writer's bytes for the UTF-16LE units at `in` (`units` of them, two
// bytes each) into `out` (`room` bytes), carrying on from `state` and
// leaving it as the writer would be after the units taken: all of them
// where the room suffices, and at least one where it has kMinRoom.
inline constexpr std::size_t kMinRoom = kUtf7MaxUnitLength;
TEncoded EncodeUtf16(TUtf7WriteState& state, const std::uint8_t* in, std::size_t units, std::uint8_t* out,
                     std::size_t room);

}  // namespace wrenfold::bulk_utf7
