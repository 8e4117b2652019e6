#include <immintrin.h>

#include "charset/bulk/kernels/utf7_write/block_writer.h"
#include "charset/bulk/kernels/utf7_write/direct_nibbles.h"
#include "charset/bulk/kernels/utf7_write/utf7_write.h"
#include "cpu/simd_avx2.h"

namespace wrenfold::bulk_utf7 {

using cpu::TAvx2;

namespace {

// Twelve units, six in the first 12 bytes of each lane of 16 (UTF-16LE),
// as 32 base64 characters, as the SSSE3 form does it (SixUnitsAsCharsSsse3),
// lane by lane.
WRENFOLD_TARGET_AVX2 inline __m256i TwelveUnitsAsChars(__m256i units) {
    const __m256i order = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 3, 0, 5, 2, 4, 5, 6, 7, 9, 6, 11, 8, 10, 11));
    const __m256i offsets = _mm256_broadcastsi128_si256(_mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                                                      '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                                                      '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0));
    const __m256i bytes = _mm256_shuffle_epi8(units, order);
    const __m256i ac =
        _mm256_mulhi_epu16(_mm256_and_si256(bytes, _mm256_set1_epi32(0x0FC0FC00)), _mm256_set1_epi32(0x04000040));
    const __m256i bd =
        _mm256_mullo_epi16(_mm256_and_si256(bytes, _mm256_set1_epi32(0x003F03F0)), _mm256_set1_epi32(0x01000010));
    const __m256i values = _mm256_or_si256(ac, bd);
    // 0 to 25 index 13, 26 to 51 index 0, 52 to 61 index 1 to 10, 62
    // index 11, 63 index 12.
    __m256i index = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
    const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), values);
    index = _mm256_or_si256(index, _mm256_and_si256(upper, _mm256_set1_epi8(13)));
    return _mm256_add_epi8(_mm256_shuffle_epi8(offsets, index), values);
}

// The twelve units at `in` (24 bytes), six to each lane; reads 28 bytes.
WRENFOLD_TARGET_AVX2 inline __m256i TwelveUnitsInLanes(const std::uint8_t* in) {
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(in + 12), reinterpret_cast<const __m128i*>(in));
}

// Blocks of 32 units, their direct units through the table of nibbles, and
// a run's units turned into characters twelve at a time.
template <bool kStandardRules>
struct TAvx2Form {
    static constexpr bool kStandard = kStandardRules;
    using TMask = std::uint32_t;
    static constexpr unsigned kBlock = 32;
    static constexpr const TDirectNibbles& kNibbles = kDirectNibbles[kStandard ? 1 : 0];
    WRENFOLD_TARGET_AVX2 static __m256i PackedUnits(const std::uint8_t* in) {
        return TAvx2::PackUnits(TAvx2::Load(in), TAvx2::Load(in + 32));
    }
    WRENFOLD_TARGET_AVX2 static TMask DirectBlock(const std::uint8_t* in, std::uint8_t* out) {
        const __m256i packed = PackedUnits(in);
        TAvx2::Store(out, packed);
        // PSHUFB gives 0 for a byte with its top bit set: none of 0x80 to
        // 0xFF is direct.
        const __m256i low = _mm256_shuffle_epi8(
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.Low.data()))),
            packed);
        const __m256i high = _mm256_shuffle_epi8(
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.High.data()))),
            _mm256_and_si256(_mm256_srli_epi16(packed, 4), _mm256_set1_epi8(0x0F)));
        const __m256i others = _mm256_cmpeq_epi8(_mm256_and_si256(low, high), _mm256_setzero_si256());
        return static_cast<TMask>(_mm256_movemask_epi8(others)) ^ 0xFFFFFFFFu;
    }
    WRENFOLD_TARGET_AVX2 static void StoreDirect(const std::uint8_t* in, unsigned, std::uint8_t* out) {
        TAvx2::Store(out, PackedUnits(in));
    }
    static constexpr bool kEncodesRuns = true;
    static constexpr unsigned kRunUnits = 24;
    WRENFOLD_TARGET_AVX2 static void EncodeRunUnits(const std::uint8_t* in, std::uint8_t* out) {
        for (unsigned k = 0; k < 2; ++k)
            TAvx2::Store(out + 32 * k, TwelveUnitsAsChars(TwelveUnitsInLanes(in + 24 * k)));
    }
    // As EncodeClosedRunSsse3, twelve units at a time.
    WRENFOLD_TARGET_AVX2 static unsigned EncodeClosedRun(const std::uint8_t* in, unsigned count, std::uint8_t* out) {
        // The unit of each byte of twelve units, six to a lane.
        const __m256i unitOf = _mm256_setr_epi8(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6, 6, 6, 6, 7, 7, 8, 8, 9, 9,
                                                10, 10, 11, 11, 12, 12, 12, 12);
        for (unsigned k = 0; 12 * k < count; ++k) {
            const __m256i keep = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(count - 12 * k)), unitOf);
            const __m256i units = _mm256_and_si256(TwelveUnitsInLanes(in + 24 * k), keep);
            TAvx2::Store(out + 32 * k, TwelveUnitsAsChars(units));
        }
        static constexpr std::uint8_t kTail[] = {0, kStandard ? 3 : 4, 6};
        return 8 * (count / 3) + kTail[count % 3];
    }
};

}  // namespace

WRENFOLD_TARGET_AVX2 [[gnu::flatten]] TEncoded EncodeUtf16Avx2(TUtf7WriteState& state, const TBase64Pairs& pairs,
                                                               const std::uint8_t* in, std::size_t units,
                                                               std::uint8_t* out, std::size_t room) {
    return TUtf7BlockWriter<TAvx2Form<false>>(state, pairs, in, units, out, room).Run();
}

WRENFOLD_TARGET_AVX2 [[gnu::flatten]] TEncoded EncodeUtf16StandardAvx2(TUtf7WriteState& state,
                                                                       const TBase64Pairs& pairs,
                                                                       const std::uint8_t* in, std::size_t units,
                                                                       std::uint8_t* out, std::size_t room) {
    return TUtf7BlockWriter<TAvx2Form<true>>(state, pairs, in, units, out, room).Run();
}

}  // namespace wrenfold::bulk_utf7
