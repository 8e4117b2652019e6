#pragma once

// PSHUFB controls for the 16-byte lanes of the UTF-8 kernels: each packs
// the bytes that a mask keeps to the front of the lane, with their count.

#include <tmmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "cpu/target.h"

namespace wrenfold::bulk_kernels {

struct TLaneShuffle {
    alignas(16) std::uint8_t Control[16];
    std::uint8_t Length;
};

// Eight units below U+0800 as UTF-8, from lanes of (lead or ASCII byte,
// continuation byte): indexed by the units that take two bytes.
inline constexpr std::array<TLaneShuffle, 256> kTwoByteShuffles = [] {
    std::array<TLaneShuffle, 256> shuffles{};
    for (std::size_t mask = 0; mask < 256; ++mask) {
        TLaneShuffle& s = shuffles[mask];
        std::size_t n = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            s.Control[n++] = static_cast<std::uint8_t>(2 * k);
            if ((mask >> k) & 1) s.Control[n++] = static_cast<std::uint8_t>(2 * k + 1);
        }
        s.Length = static_cast<std::uint8_t>(n);
        while (n < 16) s.Control[n++] = 0x80;
    }
    return shuffles;
}();

// Four units of one to three bytes, from lanes of four bytes (lead or ASCII,
// two continuations, 0): indexed by the units at or above U+0080 (low four
// bits) and at or above U+0800 (high four bits).
inline constexpr std::array<TLaneShuffle, 256> kThreeByteShuffles = [] {
    std::array<TLaneShuffle, 256> shuffles{};
    for (std::size_t index = 0; index < 256; ++index) {
        TLaneShuffle& s = shuffles[index];
        std::size_t n = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t length = 1 + ((index >> k) & 1) + ((index >> (k + 4)) & 1);
            for (std::size_t b = 0; b < length; ++b) s.Control[n++] = static_cast<std::uint8_t>(4 * k + b);
        }
        s.Length = static_cast<std::uint8_t>(n);
        while (n < 16) s.Control[n++] = 0x80;
    }
    return shuffles;
}();

// The 16-bit lanes that a mask's bits keep, in order.
inline constexpr std::array<TLaneShuffle, 256> kPickUnits = [] {
    std::array<TLaneShuffle, 256> shuffles{};
    for (std::size_t mask = 0; mask < 256; ++mask) {
        TLaneShuffle& s = shuffles[mask];
        std::size_t n = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            if (((mask >> k) & 1) == 0) continue;
            s.Control[n++] = static_cast<std::uint8_t>(2 * k);
            s.Control[n++] = static_cast<std::uint8_t>(2 * k + 1);
        }
        s.Length = static_cast<std::uint8_t>(n);
        while (n < 16) s.Control[n++] = 0x80;
    }
    return shuffles;
}();

// One 16-byte lane shuffled by a control and stored; where its kept bytes
// end.
WRENFOLD_TARGET_SSSE3 inline std::uint8_t* WriteShuffled(std::uint8_t* out, __m128i bytes,
                                                         const TLaneShuffle& shuffle) {
    const __m128i control = _mm_load_si128(reinterpret_cast<const __m128i*>(shuffle.Control));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, control));
    return out + shuffle.Length;
}

}  // namespace wrenfold::bulk_kernels
