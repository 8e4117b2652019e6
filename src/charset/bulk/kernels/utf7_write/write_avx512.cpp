#include <immintrin.h>

#include "charset/bulk/kernels/utf7_write/block_writer.h"
#include "charset/bulk/kernels/utf7_write/direct_nibbles.h"
#include "charset/bulk/kernels/utf7_write/utf7_write.h"
#include "cpu/simd_avx512.h"

namespace wrenfold::bulk_utf7 {

namespace {

// 24 units (the first 48 bytes of `units`, UTF-16LE) as 64 base64
// characters, twelve bytes to each lane of 16 and then as the SSSE3 form
// does it (SixUnitsAsCharsSsse3), lane by lane.
WRENFOLD_TARGET_AVX512 inline __m512i TwentyFourUnitsAsChars(__m512i units) {
    const __m512i spread =
        _mm512_permutexvar_epi32(_mm512_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0), units);
    const __m512i order = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 3, 0, 5, 2, 4, 5, 6, 7, 9, 6, 11, 8, 10, 11));
    const __m512i offsets =
        _mm512_broadcast_i32x4(_mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                             '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0));
    const __m512i bytes = _mm512_shuffle_epi8(spread, order);
    const __m512i ac =
        _mm512_mulhi_epu16(_mm512_and_si512(bytes, _mm512_set1_epi32(0x0FC0FC00)), _mm512_set1_epi32(0x04000040));
    const __m512i bd =
        _mm512_mullo_epi16(_mm512_and_si512(bytes, _mm512_set1_epi32(0x003F03F0)), _mm512_set1_epi32(0x01000010));
    const __m512i values = _mm512_or_si512(ac, bd);
    // 0 to 25 index 13, 26 to 51 index 0, 52 to 61 index 1 to 10, 62
    // index 11, 63 index 12.
    const __mmask64 upper = _mm512_cmplt_epu8_mask(values, _mm512_set1_epi8(26));
    const __m512i index =
        _mm512_mask_mov_epi8(_mm512_subs_epu8(values, _mm512_set1_epi8(51)), upper, _mm512_set1_epi8(13));
    return _mm512_add_epi8(_mm512_shuffle_epi8(offsets, index), values);
}

// The units of a block of 64 as bytes, those above 0xFF as 0xFF or 0.
WRENFOLD_TARGET_AVX512 inline __m512i PackedUnits(const std::uint8_t* in) {
    const __m512i packed = _mm512_packus_epi16(_mm512_loadu_si512(in), _mm512_loadu_si512(in + 64));
    return _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7), packed);
}

// Blocks of 64 units, their direct units through the table of nibbles, and
// a run's units turned into characters 24 at a time.
template <bool kStandardRules>
struct TAvx512Form {
    static constexpr bool kStandard = kStandardRules;
    using TMask = std::uint64_t;
    static constexpr unsigned kBlock = 64;
    static constexpr const TDirectNibbles& kNibbles = kDirectNibbles[kStandard ? 1 : 0];
    WRENFOLD_TARGET_AVX512 static TMask DirectBlock(const std::uint8_t* in, std::uint8_t* out) {
        const __m512i packed = PackedUnits(in);
        _mm512_storeu_si512(out, packed);
        // PSHUFB gives 0 for a byte with its top bit set: none of 0x80 to
        // 0xFF is direct.
        const __m512i low = _mm512_shuffle_epi8(
            _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.Low.data()))), packed);
        const __m512i high = _mm512_shuffle_epi8(
            _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.High.data()))),
            _mm512_and_si512(_mm512_srli_epi16(packed, 4), _mm512_set1_epi8(0x0F)));
        return _mm512_test_epi8_mask(low, high);
    }
    // Half a block at a time, where the rest does not count: most direct
    // text between runs is short.
    WRENFOLD_TARGET_AVX512 static void StoreDirect(const std::uint8_t* in, unsigned count, std::uint8_t* out) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvtusepi16_epi8(_mm512_loadu_si512(in)));
        if (count > 32) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
                                _mm512_cvtusepi16_epi8(_mm512_loadu_si512(in + 64)));
        }
    }
    static constexpr bool kEncodesRuns = true;
    static constexpr unsigned kRunUnits = 48;
    WRENFOLD_TARGET_AVX512 static void EncodeRunUnits(const std::uint8_t* in, std::uint8_t* out) {
        for (unsigned k = 0; k < 2; ++k) {
            _mm512_storeu_si512(out + 64 * k, TwentyFourUnitsAsChars(_mm512_loadu_si512(in + 48 * k)));
        }
    }
    // As EncodeClosedRunSsse3, 24 units at a time, the units past the run
    // not loaded.
    WRENFOLD_TARGET_AVX512 static unsigned EncodeClosedRun(const std::uint8_t* in, unsigned count, std::uint8_t* out) {
        for (unsigned k = 0; 24 * k < count; ++k) {
            const unsigned taken = count - 24 * k < 24 ? count - 24 * k : 24;
            const __m512i units = _mm512_maskz_loadu_epi8(cpu::FirstBytes(2 * taken), in + 48 * k);
            _mm512_storeu_si512(out + 64 * k, TwentyFourUnitsAsChars(units));
        }
        static constexpr std::uint8_t kTail[] = {0, kStandard ? 3 : 4, 6};
        return 8 * (count / 3) + kTail[count % 3];
    }
};

}  // namespace

WRENFOLD_TARGET_AVX512 [[gnu::flatten]] TEncoded EncodeUtf16Avx512(TUtf7WriteState& state, const TBase64Pairs& pairs,
                                                                   const std::uint8_t* in, std::size_t units,
                                                                   std::uint8_t* out, std::size_t room) {
    return TUtf7BlockWriter<TAvx512Form<false>>(state, pairs, in, units, out, room).Run();
}

WRENFOLD_TARGET_AVX512 [[gnu::flatten]] TEncoded EncodeUtf16StandardAvx512(TUtf7WriteState& state,
                                                                           const TBase64Pairs& pairs,
                                                                           const std::uint8_t* in, std::size_t units,
                                                                           std::uint8_t* out, std::size_t room) {
    return TUtf7BlockWriter<TAvx512Form<true>>(state, pairs, in, units, out, room).Run();
}

}  // namespace wrenfold::bulk_utf7
