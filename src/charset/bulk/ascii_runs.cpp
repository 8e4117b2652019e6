#include "charset/bulk/ascii_runs.h"

#include <emmintrin.h>

#include <cstring>

#include "charset/bulk/target.h"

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

inline std::uint16_t UnitAt(const std::uint8_t* in, std::size_t i) {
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
        if (lo != 0 &&
            (UnitAt(in, i) == 0 || UnitAt(in, i + 1) == 0 || UnitAt(in, i + 2) == 0 || UnitAt(in, i + 3) == 0)) {
            break;
        }
        for (std::size_t k = 0; k < 4; ++k) out[i + k] = in[2 * (i + k)];
    }
    for (; i < count && UnitInRange(UnitAt(in, i), lo); ++i) out[i] = in[2 * i];
    return i;
}

namespace {

// Bit i set where byte i of the block lies in [lo, 0x7F].
WRENFOLD_TARGET_SSE2 inline unsigned BytesInRangeMask(__m128i block, std::uint8_t lo) {
    // As signed bytes, [1, 0x7F] is "greater than 0" and [0, 0x7F] is
    // "greater than -1".
    const __m128i floor = _mm_set1_epi8(static_cast<char>(lo == 0 ? -1 : 0));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(block, floor)));
}

// For a mask below 0xFFFF: the units in range before the first that is not.
inline unsigned CountTrailingOnes(unsigned mask) { return static_cast<unsigned>(__builtin_ctz(~mask)); }

}  // namespace

WRENFOLD_TARGET_SSE2 std::size_t CopySse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                          std::uint8_t lo) {
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const unsigned mask = BytesInRangeMask(block, lo);
        if (mask != 0xFFFFu) {
            const unsigned n = CountTrailingOnes(mask);
            std::memcpy(out + i, in + i, n);
            return i + n;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), block);
    }
    return i + CopyScalar(in + i, count - i, out + i, lo);
}

WRENFOLD_TARGET_SSE2 std::size_t WidenSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                           std::uint8_t lo) {
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const unsigned mask = BytesInRangeMask(block, lo);
        if (mask != 0xFFFFu) {
            const unsigned n = CountTrailingOnes(mask);
            return i + WidenScalar(in + i, n, out + 2 * i, lo);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(block, zero));
    }
    return i + WidenScalar(in + i, count - i, out + 2 * i, lo);
}

WRENFOLD_TARGET_SSE2 std::size_t NarrowSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                            std::uint8_t lo) {
    const __m128i highBits = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i + 16));
        // All ones where a unit has no bit above 0x7F and, where 0 is not
        // allowed, is not 0.
        __m128i okA = _mm_cmpeq_epi16(_mm_and_si128(a, highBits), zero);
        __m128i okB = _mm_cmpeq_epi16(_mm_and_si128(b, highBits), zero);
        if (lo != 0) {
            okA = _mm_andnot_si128(_mm_cmpeq_epi16(a, zero), okA);
            okB = _mm_andnot_si128(_mm_cmpeq_epi16(b, zero), okB);
        }
        if (_mm_movemask_epi8(_mm_and_si128(okA, okB)) != 0xFFFF) {
            return i + NarrowScalar(in + 2 * i, 16, out + i, lo);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
    return i + NarrowScalar(in + 2 * i, count - i, out + i, lo);
}

}  // namespace wrenfold::ascii_runs
