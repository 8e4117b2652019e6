#pragma once

// The 512-bit registers of AVX-512 F and BW as the kernels use them
// (TAvx512), with the names and meanings of TSse2 and TSsse3 (simd_sse2.h)
// where they apply, comparisons giving masks of one bit a lane rather than
// lanes of all ones.

// GCC 12 takes the intrinsics' own undefined registers (_mm512_undefined_*)
// for uninitialized values (its bug 105593, fixed in GCC 13). Clang, which
// builds the fuzz targets, has no -Wmaybe-uninitialized and GCC no
// -Wunknown-warning-option: each passes over the names it lacks. For the
// rest of the file that includes this one, which is an AVX-512 form.
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "cpu/target.h"

namespace wrenfold::cpu {

// The first `n` lanes.
inline __mmask64 FirstBytes(std::size_t n) { return n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1; }
inline __mmask32 FirstUnits(std::size_t n) {
    return n >= 32 ? ~__mmask32{0} : static_cast<__mmask32>((std::uint32_t{1} << n) - 1);
}

// The bytes taken before the first not in `ok`, of `n` at most.
inline std::size_t RunOf(std::uint64_t ok, std::size_t n) {
    const std::uint64_t stop = ~ok | (n >= 64 ? 0 : std::uint64_t{1} << n);
    return stop == 0 ? 64 : static_cast<std::size_t>(__builtin_ctzll(stop));
}

struct TAvx512 {
    using TVector = __m512i;
    static constexpr std::size_t kBytes = 64;
    using TMask = std::uint64_t;

    WRENFOLD_TARGET_AVX512 static TVector Load(const std::uint8_t* at) { return _mm512_loadu_si512(at); }
    WRENFOLD_TARGET_AVX512 static void Store(std::uint8_t* at, TVector value) { _mm512_storeu_si512(at, value); }
    WRENFOLD_TARGET_AVX512 static TVector Zero() { return _mm512_setzero_si512(); }
    WRENFOLD_TARGET_AVX512 static TVector Bytes(int value) { return _mm512_set1_epi8(static_cast<char>(value)); }

    WRENFOLD_TARGET_AVX512 static TMask Mask(TVector lanes) { return _mm512_movepi8_mask(lanes); }
    WRENFOLD_TARGET_AVX512 static bool Any(TVector value) { return _mm512_test_epi8_mask(value, value) != 0; }

    WRENFOLD_TARGET_AVX512 static TVector And(TVector a, TVector b) { return _mm512_and_si512(a, b); }
    WRENFOLD_TARGET_AVX512 static TVector Or(TVector a, TVector b) { return _mm512_or_si512(a, b); }
    WRENFOLD_TARGET_AVX512 static TVector Xor(TVector a, TVector b) { return _mm512_xor_si512(a, b); }
    WRENFOLD_TARGET_AVX512 static TVector SaturatingSub(TVector bytes, TVector value) {
        return _mm512_subs_epu8(bytes, value);
    }
    WRENFOLD_TARGET_AVX512 static TVector HighNibbles(TVector bytes) {
        return And(_mm512_srli_epi16(bytes, 4), Bytes(0x0F));
    }

    // Through a mask, which touches no byte past them.
    WRENFOLD_TARGET_AVX512 static TVector LoadFirst(const std::uint8_t* in, std::size_t count) {
        const __mmask64 first = count == 0 ? 0 : ~0ull >> (64 - count);
        return _mm512_maskz_loadu_epi8(first, in);
    }
    WRENFOLD_TARGET_AVX512 static TVector EndingWith(std::uint8_t third, std::uint8_t second, std::uint8_t last) {
        const std::uint64_t top =
            std::uint64_t{last} << 56 | std::uint64_t{second} << 48 | std::uint64_t{third} << 40 | 0xFFFFFFFFFFull;
        return _mm512_set_epi64(static_cast<long long>(top), -1, -1, -1, -1, -1, -1, -1);
    }

    WRENFOLD_TARGET_AVX512 static TVector Shuffle(TVector table, TVector index) {
        return _mm512_shuffle_epi8(table, index);
    }
    WRENFOLD_TARGET_AVX512 static TVector Table(std::uint8_t e0, std::uint8_t e1, std::uint8_t e2, std::uint8_t e3,
                                                std::uint8_t e4, std::uint8_t e5, std::uint8_t e6, std::uint8_t e7,
                                                std::uint8_t e8, std::uint8_t e9, std::uint8_t e10, std::uint8_t e11,
                                                std::uint8_t e12, std::uint8_t e13, std::uint8_t e14,
                                                std::uint8_t e15) {
        const auto c = [](std::uint8_t e) { return static_cast<char>(e); };
        return _mm512_broadcast_i32x4(_mm_setr_epi8(c(e0), c(e1), c(e2), c(e3), c(e4), c(e5), c(e6), c(e7), c(e8),
                                                    c(e9), c(e10), c(e11), c(e12), c(e13), c(e14), c(e15)));
    }
    // The last register's top lane, then this one's three low lanes.
    WRENFOLD_TARGET_AVX512 static TVector Before(TVector bytes, TVector previous) {
        return _mm512_alignr_epi64(bytes, previous, 6);
    }
    template <int N>
    WRENFOLD_TARGET_AVX512 static TVector Previous(TVector bytes, TVector before) {
        return _mm512_alignr_epi8(bytes, before, 16 - N);
    }
    WRENFOLD_TARGET_AVX512 static TVector WhereNonZero(TVector bytes, TVector value) {
        return _mm512_maskz_mov_epi8(_mm512_test_epi8_mask(bytes, bytes), value);
    }
};

}  // namespace wrenfold::cpu
