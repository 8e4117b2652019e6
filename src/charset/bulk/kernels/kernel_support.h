#pragma once

// What the bulk kernels share: where a kernel over whole blocks stopped,
// loads and stores of words at any address, bytes left before an end, and
// runs of set bits.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace wrenfold::bulk_kernels {

static_assert(std::endian::native == std::endian::little, "UTF-16LE units are stored as the host's own");

// A kernel over whole blocks takes them from the front of its input while
// every read in the block is one that cannot fail (and, for a writer, is
// encodable), and stops before the first block that holds anything else:
// the caller's read-by-read loop then takes that block and finds the
// failure, so a failure's offset and message come from the codecs' own
// steps. Where it stopped: the first byte not taken, and where its output
// ends. A kernel may write scratch bytes past what it reports as produced,
// never past `outEnd`, and reads no byte at or past `inEnd`.
struct TAdvance {
    const std::uint8_t* In;
    std::uint8_t* Out;
};

inline std::uint16_t Load16(const std::uint8_t* at) {
    std::uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
}
inline std::uint64_t Load64(const std::uint8_t* at) {
    std::uint64_t value;
    std::memcpy(&value, at, 8);
    return value;
}
inline void Store16(std::uint8_t* at, std::uint32_t value) {
    const auto v = static_cast<std::uint16_t>(value);
    std::memcpy(at, &v, 2);
}
inline void Store64(std::uint8_t* at, std::uint64_t value) { std::memcpy(at, &value, 8); }

inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

inline std::size_t Left(const std::uint8_t* at, const std::uint8_t* end) { return static_cast<std::size_t>(end - at); }

// Eight bytes as four UTF-16LE units each, into 16 bytes.
inline void WidenWord(std::uint64_t word, std::uint8_t* out) {
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    for (int k = 0; k < 4; ++k) {
        lo |= ((word >> (8 * k)) & 0xFF) << (16 * k);
        hi |= ((word >> (8 * (k + 4))) & 0xFF) << (16 * k);
    }
    Store64(out, lo);
    Store64(out + 8, hi);
}

// For a mask of a register's bytes below all ones: its set bits before the
// first clear one.
inline unsigned CountTrailingOnes(std::uint32_t mask) { return static_cast<unsigned>(__builtin_ctz(~mask)); }

}  // namespace wrenfold::bulk_kernels
