#pragma once

// The 128-bit registers as the kernels use them, for the templates written
// once over a width wrapper and for the forms written out: SSE2 (TSse2),
// and SSSE3's byte shuffles and byte alignment on top (TSsse3). Each
// function is built for its set by its target attribute (target.h).

#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/target.h"

namespace wrenfold::cpu {

struct TSse2 {
    using TVector = __m128i;
    static constexpr std::size_t kBytes = 16;
    // One bit a byte.
    using TMask = std::uint32_t;
    // A mask of one bit a byte, for all the bytes of a register.
    static constexpr TMask kAllBytes = 0xFFFF;

    WRENFOLD_TARGET_SSE2 static TVector Load(const std::uint8_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    WRENFOLD_TARGET_SSE2 static void Store(std::uint8_t* at, TVector value) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value);
    }
    WRENFOLD_TARGET_SSE2 static TVector Zero() { return _mm_setzero_si128(); }
    WRENFOLD_TARGET_SSE2 static TVector Bytes(int value) { return _mm_set1_epi8(static_cast<char>(value)); }
    WRENFOLD_TARGET_SSE2 static TVector Units(int value) { return _mm_set1_epi16(static_cast<short>(value)); }
    WRENFOLD_TARGET_SSE2 static TVector Words(int value) { return _mm_set1_epi32(value); }

    // Bit i set where the top bit of byte i is.
    WRENFOLD_TARGET_SSE2 static std::uint64_t Mask(TVector lanes) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(lanes));
    }
    // Whether any bit of `value` is set.
    WRENFOLD_TARGET_SSE2 static bool Any(TVector value) { return Mask(_mm_cmpeq_epi8(value, Zero())) != kAllBytes; }
    // Whether `a` and `b` have a bit in common.
    WRENFOLD_TARGET_SSE2 static bool AnyInBoth(TVector a, TVector b) { return Any(And(a, b)); }

    WRENFOLD_TARGET_SSE2 static TVector And(TVector a, TVector b) { return _mm_and_si128(a, b); }
    WRENFOLD_TARGET_SSE2 static TVector Or(TVector a, TVector b) { return _mm_or_si128(a, b); }
    WRENFOLD_TARGET_SSE2 static TVector Xor(TVector a, TVector b) { return _mm_xor_si128(a, b); }
    // ~a & b.
    WRENFOLD_TARGET_SSE2 static TVector AndNot(TVector a, TVector b) { return _mm_andnot_si128(a, b); }
    // Lanes of `on` where `mask` is set, of `off` elsewhere (each byte of
    // `mask` all ones or all zeros).
    WRENFOLD_TARGET_SSE2 static TVector Select(TVector on, TVector mask, TVector off) {
        return Or(And(mask, on), AndNot(mask, off));
    }

    // All ones in the bytes where a > b, as signed bytes.
    WRENFOLD_TARGET_SSE2 static TVector GreaterThan(TVector a, TVector b) { return _mm_cmpgt_epi8(a, b); }
    WRENFOLD_TARGET_SSE2 static TVector Equal(TVector a, TVector b) { return _mm_cmpeq_epi8(a, b); }
    WRENFOLD_TARGET_SSE2 static TVector EqualUnits(TVector a, TVector b) { return _mm_cmpeq_epi16(a, b); }
    // All ones in the bytes that lie in [lo, hi].
    WRENFOLD_TARGET_SSE2 static TVector BytesIn(TVector bytes, std::uint8_t lo, std::uint8_t hi) {
        // Shifted so that [lo, hi] becomes the lowest signed bytes.
        const TVector shifted = _mm_add_epi8(bytes, Bytes(0x80 - lo));
        return _mm_cmpgt_epi8(Bytes(0x80 + (hi - lo) + 1), shifted);
    }
    WRENFOLD_TARGET_SSE2 static TVector Add(TVector a, TVector b) { return _mm_add_epi8(a, b); }
    // Each 32-bit word shifted right by N bits.
    template <int N>
    WRENFOLD_TARGET_SSE2 static TVector WordsShiftedRight(TVector words) {
        return _mm_srli_epi32(words, N);
    }
    // Each pair of 16-bit products of `a`'s lanes and `b`'s, added.
    WRENFOLD_TARGET_SSE2 static TVector MultiplyAddUnits(TVector a, TVector b) { return _mm_madd_epi16(a, b); }
    // Bytes minus `value`, at least 0.
    WRENFOLD_TARGET_SSE2 static TVector SaturatingSub(TVector bytes, TVector value) {
        return _mm_subs_epu8(bytes, value);
    }
    // Each byte's high nibble.
    WRENFOLD_TARGET_SSE2 static TVector HighNibbles(TVector bytes) {
        return And(_mm_srli_epi16(bytes, 4), Bytes(0x0F));
    }

    // The bytes as UTF-16LE units, to 2 * kBytes bytes at `out`.
    WRENFOLD_TARGET_SSE2 static void StoreWidened(std::uint8_t* out, TVector bytes) {
        Store(out, _mm_unpacklo_epi8(bytes, Zero()));
        Store(out + 16, _mm_unpackhi_epi8(bytes, Zero()));
    }
    // The units of `a` then `b` as bytes, in order: a unit above 0xFF
    // saturates to 0xFF or, above 0x7FFF (as signed), to 0.
    WRENFOLD_TARGET_SSE2 static TVector PackUnits(TVector a, TVector b) { return _mm_packus_epi16(a, b); }
    // The 2 * kBytes bytes at `in` as units packed so.
    WRENFOLD_TARGET_SSE2 static TVector PackedUnits(const std::uint8_t* in) {
        return PackUnits(Load(in), Load(in + kBytes));
    }

    // The first `count` bytes at `in` (count < kBytes), zeros after them;
    // no byte past them is read.
    WRENFOLD_TARGET_SSE2 static TVector LoadFirst(const std::uint8_t* in, std::size_t count) {
        std::uint8_t first[kBytes] = {};
        std::memcpy(first, in, count);
        return Load(first);
    }
    // All ones but the last three bytes, which are `third`, `second` and
    // `last`.
    WRENFOLD_TARGET_SSE2 static TVector EndingWith(std::uint8_t third, std::uint8_t second, std::uint8_t last) {
        return _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(third),
                             static_cast<char>(second), static_cast<char>(last));
    }
};

struct TSsse3 : TSse2 {
    // A 16-byte table looked up by each byte's low four bits (0 where its
    // top bit is set), in each 16-byte lane.
    WRENFOLD_TARGET_SSSE3 static TVector Shuffle(TVector table, TVector index) {
        return _mm_shuffle_epi8(table, index);
    }
    // Each pair of products of `a`'s unsigned bytes and `b`'s signed ones,
    // added.
    WRENFOLD_TARGET_SSSE3 static TVector MultiplyAddBytes(TVector a, TVector b) { return _mm_maddubs_epi16(a, b); }
    // The first 12 bytes of each 16-byte lane, one lane after the other.
    WRENFOLD_TARGET_SSSE3 static TVector LaneFronts(TVector lanes) { return lanes; }
    // A 16-byte table, the same in every lane (as constants, where they
    // are, so that a loop keeps it in a register or reads it from memory).
    WRENFOLD_TARGET_SSSE3 static TVector Table(std::uint8_t e0, std::uint8_t e1, std::uint8_t e2, std::uint8_t e3,
                                               std::uint8_t e4, std::uint8_t e5, std::uint8_t e6, std::uint8_t e7,
                                               std::uint8_t e8, std::uint8_t e9, std::uint8_t e10, std::uint8_t e11,
                                               std::uint8_t e12, std::uint8_t e13, std::uint8_t e14, std::uint8_t e15) {
        const auto c = [](std::uint8_t e) { return static_cast<char>(e); };
        return _mm_setr_epi8(c(e0), c(e1), c(e2), c(e3), c(e4), c(e5), c(e6), c(e7), c(e8), c(e9), c(e10), c(e11),
                             c(e12), c(e13), c(e14), c(e15));
    }
    // What comes before this register's bytes: the register before it (a
    // wider register's lanes take their neighbours' bytes).
    WRENFOLD_TARGET_SSSE3 static TVector Before(TVector bytes, TVector previous) {
        static_cast<void>(bytes);
        return previous;
    }
    // Each byte's N-th predecessor, from `before` as Before gives it.
    template <int N>
    WRENFOLD_TARGET_SSSE3 static TVector Previous(TVector bytes, TVector before) {
        return _mm_alignr_epi8(bytes, before, 16 - N);
    }
    // `value` where `bytes` (each below 0x80) are not 0, 0 elsewhere.
    WRENFOLD_TARGET_SSSE3 static TVector WhereNonZero(TVector bytes, TVector value) {
        return And(_mm_cmpgt_epi8(bytes, Zero()), value);
    }
};

}  // namespace wrenfold::cpu
