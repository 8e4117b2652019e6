#pragma once

// The 256-bit registers of AVX2 as the kernels use them (TAvx2), with the
// names and meanings of TSse2 and TSsse3 (simd_sse2.h), for the templates
// written once over a width wrapper and for the forms written out. Byte
// shuffles and alignment work within each 128-bit lane, as the
// instructions do.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/target.h"

namespace wrenfold::cpu {

struct TAvx2 {
    using TVector = __m256i;
    static constexpr std::size_t kBytes = 32;
    using TMask = std::uint32_t;
    static constexpr TMask kAllBytes = 0xFFFFFFFF;

    WRENFOLD_TARGET_AVX2 static TVector Load(const std::uint8_t* at) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    WRENFOLD_TARGET_AVX2 static void Store(std::uint8_t* at, TVector value) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value);
    }
    WRENFOLD_TARGET_AVX2 static TVector Zero() { return _mm256_setzero_si256(); }
    WRENFOLD_TARGET_AVX2 static TVector Bytes(int value) { return _mm256_set1_epi8(static_cast<char>(value)); }
    WRENFOLD_TARGET_AVX2 static TVector Units(int value) { return _mm256_set1_epi16(static_cast<short>(value)); }
    WRENFOLD_TARGET_AVX2 static TVector Words(int value) { return _mm256_set1_epi32(value); }

    WRENFOLD_TARGET_AVX2 static std::uint64_t Mask(TVector lanes) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes));
    }
    WRENFOLD_TARGET_AVX2 static bool Any(TVector value) { return _mm256_testz_si256(value, value) == 0; }
    WRENFOLD_TARGET_AVX2 static bool AnyInBoth(TVector a, TVector b) { return _mm256_testz_si256(a, b) == 0; }

    WRENFOLD_TARGET_AVX2 static TVector And(TVector a, TVector b) { return _mm256_and_si256(a, b); }
    WRENFOLD_TARGET_AVX2 static TVector Or(TVector a, TVector b) { return _mm256_or_si256(a, b); }
    WRENFOLD_TARGET_AVX2 static TVector Xor(TVector a, TVector b) { return _mm256_xor_si256(a, b); }
    WRENFOLD_TARGET_AVX2 static TVector AndNot(TVector a, TVector b) { return _mm256_andnot_si256(a, b); }
    WRENFOLD_TARGET_AVX2 static TVector Select(TVector on, TVector mask, TVector off) {
        return _mm256_blendv_epi8(off, on, mask);
    }

    WRENFOLD_TARGET_AVX2 static TVector GreaterThan(TVector a, TVector b) { return _mm256_cmpgt_epi8(a, b); }
    WRENFOLD_TARGET_AVX2 static TVector Equal(TVector a, TVector b) { return _mm256_cmpeq_epi8(a, b); }
    WRENFOLD_TARGET_AVX2 static TVector EqualUnits(TVector a, TVector b) { return _mm256_cmpeq_epi16(a, b); }
    WRENFOLD_TARGET_AVX2 static TVector BytesIn(TVector bytes, std::uint8_t lo, std::uint8_t hi) {
        const TVector shifted = _mm256_add_epi8(bytes, Bytes(0x80 - lo));
        return _mm256_cmpgt_epi8(Bytes(0x80 + (hi - lo) + 1), shifted);
    }
    // Bytes at or below `limit`, unsigned.
    WRENFOLD_TARGET_AVX2 static TVector AtMost(TVector bytes, int limit) {
        return _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, Bytes(limit)), bytes);
    }
    WRENFOLD_TARGET_AVX2 static TVector Add(TVector a, TVector b) { return _mm256_add_epi8(a, b); }
    template <int N>
    WRENFOLD_TARGET_AVX2 static TVector WordsShiftedRight(TVector words) {
        return _mm256_srli_epi32(words, N);
    }
    WRENFOLD_TARGET_AVX2 static TVector MultiplyAddUnits(TVector a, TVector b) { return _mm256_madd_epi16(a, b); }
    WRENFOLD_TARGET_AVX2 static TVector MultiplyAddBytes(TVector a, TVector b) { return _mm256_maddubs_epi16(a, b); }
    WRENFOLD_TARGET_AVX2 static TVector LaneFronts(TVector lanes) {
        return _mm256_permutevar8x32_epi32(lanes, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, -1, -1));
    }
    WRENFOLD_TARGET_AVX2 static TVector SaturatingSub(TVector bytes, TVector value) {
        return _mm256_subs_epu8(bytes, value);
    }
    WRENFOLD_TARGET_AVX2 static TVector HighNibbles(TVector bytes) {
        return And(_mm256_srli_epi16(bytes, 4), Bytes(0x0F));
    }

    WRENFOLD_TARGET_AVX2 static void StoreWidened(std::uint8_t* out, TVector bytes) {
        Store(out, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes)));
        Store(out + 32, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1)));
    }
    // The pack works within 128-bit lanes: the quarters put back in order.
    WRENFOLD_TARGET_AVX2 static TVector PackUnits(TVector a, TVector b) {
        return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
    }

    WRENFOLD_TARGET_AVX2 static TVector LoadFirst(const std::uint8_t* in, std::size_t count) {
        std::uint8_t first[kBytes] = {};
        std::memcpy(first, in, count);
        return Load(first);
    }
    WRENFOLD_TARGET_AVX2 static TVector EndingWith(std::uint8_t third, std::uint8_t second, std::uint8_t last) {
        return _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                -1, -1, -1, -1, -1, -1, -1, static_cast<char>(third), static_cast<char>(second),
                                static_cast<char>(last));
    }

    WRENFOLD_TARGET_AVX2 static TVector Shuffle(TVector table, TVector index) {
        return _mm256_shuffle_epi8(table, index);
    }
    WRENFOLD_TARGET_AVX2 static TVector Table(std::uint8_t e0, std::uint8_t e1, std::uint8_t e2, std::uint8_t e3,
                                              std::uint8_t e4, std::uint8_t e5, std::uint8_t e6, std::uint8_t e7,
                                              std::uint8_t e8, std::uint8_t e9, std::uint8_t e10, std::uint8_t e11,
                                              std::uint8_t e12, std::uint8_t e13, std::uint8_t e14, std::uint8_t e15) {
        const auto c = [](std::uint8_t e) { return static_cast<char>(e); };
        return _mm256_setr_epi8(c(e0), c(e1), c(e2), c(e3), c(e4), c(e5), c(e6), c(e7), c(e8), c(e9), c(e10), c(e11),
                                c(e12), c(e13), c(e14), c(e15), c(e0), c(e1), c(e2), c(e3), c(e4), c(e5), c(e6), c(e7),
                                c(e8), c(e9), c(e10), c(e11), c(e12), c(e13), c(e14), c(e15));
    }
    // The 32 bytes before each of the register's: the last register's high
    // lane, then this one's low lane, from which alignr takes its bytes.
    WRENFOLD_TARGET_AVX2 static TVector Before(TVector bytes, TVector previous) {
        return _mm256_permute2x128_si256(previous, bytes, 0x21);
    }
    template <int N>
    WRENFOLD_TARGET_AVX2 static TVector Previous(TVector bytes, TVector before) {
        return _mm256_alignr_epi8(bytes, before, 16 - N);
    }
    WRENFOLD_TARGET_AVX2 static TVector WhereNonZero(TVector bytes, TVector value) {
        return And(_mm256_cmpgt_epi8(bytes, Zero()), value);
    }
};

}  // namespace wrenfold::cpu
