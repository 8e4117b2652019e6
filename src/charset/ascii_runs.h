#pragma once

// Runs of ASCII code units moved between one-byte and two-byte (UTF-16LE)
// forms in bulk. Each function takes units from the front of `in` while they
// lie in [lo, 0x7F] (lo is 0 or 1: where U+0000 or byte 0 has no direct
// form, the caller passes 1), writes them to `out` and returns how many it
// took. `out` needs room for all `count` units. Every function has a plain
// scalar form and an SSE2 form with the same results; the unsuffixed names
// pick SSE2 where the processor has it.

#include <cstddef>
#include <cstdint>

namespace wrenfold::ascii_runs {

// Bytes to bytes.
std::size_t CopyScalar(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);
// Bytes to UTF-16LE units.
std::size_t WidenScalar(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);
// UTF-16LE units (`count` units, 2 * count bytes) to bytes.
std::size_t NarrowScalar(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);

// The vector forms, built for SSE2 whatever the build's own target; only for
// a processor that HaveSse2 says has it.
bool HaveSse2();
std::size_t CopySse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);
std::size_t WidenSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);
std::size_t NarrowSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);

inline std::size_t Copy(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo) {
    return HaveSse2() ? CopySse2(in, count, out, lo) : CopyScalar(in, count, out, lo);
}
inline std::size_t Widen(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo) {
    return HaveSse2() ? WidenSse2(in, count, out, lo) : WidenScalar(in, count, out, lo);
}
inline std::size_t Narrow(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo) {
    return HaveSse2() ? NarrowSse2(in, count, out, lo) : NarrowScalar(in, count, out, lo);
}

}  // namespace wrenfold::ascii_runs
