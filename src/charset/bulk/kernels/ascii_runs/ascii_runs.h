#pragma once

// Runs of ASCII code units moved between one-byte and two-byte (UTF-16LE)
// forms in bulk. Each function takes units from the front of `in` while they
// lie in [lo, 0x7F] (lo is 0 or 1: where U+0000 or byte 0 has no direct
// form, the caller passes 1), writes them to `out` and returns how many it
// took. `out` needs room for all `count` units. Every function has a plain
// scalar form and an SSE2 form with the same results; dispatch.h picks.

#include <cstddef>
#include <cstdint>

namespace wrenfold::ascii_runs {

// Bytes to bytes.
std::size_t CopyScalar(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);
// Bytes to UTF-16LE units.
std::size_t WidenScalar(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);
// UTF-16LE units (`count` units, 2 * count bytes) to bytes.
std::size_t NarrowScalar(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);

// The SSE2 forms, built for SSE2 whatever the build's target and run only
// where dispatch.h found it.
std::size_t CopySse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);
std::size_t WidenSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);
std::size_t NarrowSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);

}  // namespace wrenfold::ascii_runs
