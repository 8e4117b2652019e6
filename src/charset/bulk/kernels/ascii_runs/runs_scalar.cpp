#include <cstring>

#include "charset/bulk/kernels/ascii_runs/ascii_runs.h"

namespace wrenfold::ascii_runs {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080u;
constexpr std::uint64_t kLowBits = 0x0101010101010101u;

// Eight bytes at once: true when each lies in [lo, 0x7F].
inline bool WordInRange(std::uint64_t word, std::uint8_t lo) {
    if ((word & kHighBits) != 0) return false;
    // A zero byte borrows into its own high bit, which no byte had.
    return lo == 0 || ((word - kLowBits) & ~word & kHighBits) == 0;
}

inline bool ByteInRange(std::uint8_t byte, std::uint8_t lo) { return byte >= lo && byte < 0x80; }

inline std::uint16_t Utf16UnitAt(const std::uint8_t* in, std::size_t i) {
    return static_cast<std::uint16_t>(in[2 * i] | (in[2 * i + 1] << 8));
}

inline bool UnitInRange(std::uint16_t unit, std::uint8_t lo) { return unit >= lo && unit < 0x80; }

}  // namespace

std::size_t CopyScalar(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, 8);
        if (!WordInRange(word, lo)) break;
        std::memcpy(out + i, &word, 8);
    }
    for (; i < count && ByteInRange(in[i], lo); ++i) out[i] = in[i];
    return i;
}

std::size_t WidenScalar(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, 8);
        if (!WordInRange(word, lo)) break;
        for (std::size_t k = 0; k < 8; ++k) {
            out[2 * (i + k)] = in[i + k];
            out[2 * (i + k) + 1] = 0;
        }
    }
    for (; i < count && ByteInRange(in[i], lo); ++i) {
        out[2 * i] = in[i];
        out[2 * i + 1] = 0;
    }
    return i;
}

std::size_t NarrowScalar(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo) {
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        // Four units: every high byte zero and every low byte in range.
        std::uint64_t word;
        std::memcpy(&word, in + 2 * i, 8);
        constexpr std::uint64_t kHighHalves = 0xFF80FF80FF80FF80u;
        if ((word & kHighHalves) != 0) break;
        if (lo != 0 && (Utf16UnitAt(in, i) == 0 || Utf16UnitAt(in, i + 1) == 0 || Utf16UnitAt(in, i + 2) == 0 ||
                        Utf16UnitAt(in, i + 3) == 0)) {
            break;
        }
        for (std::size_t k = 0; k < 4; ++k) out[i + k] = in[2 * (i + k)];
    }
    for (; i < count && UnitInRange(Utf16UnitAt(in, i), lo); ++i) out[i] = in[2 * i];
    return i;
}

}  // namespace wrenfold::ascii_runs
