#include <emmintrin.h>
#include <tmmintrin.h>

#include "charset/bulk/kernels/utf7_write/block_writer.h"
#include "charset/bulk/kernels/utf7_write/direct_nibbles.h"
#include "charset/bulk/kernels/utf7_write/utf7_write.h"
#include "cpu/simd_sse2.h"

namespace wrenfold::bulk_utf7 {

using cpu::TSse2;

namespace {

// Six units (the first 12 bytes of `units`, UTF-16LE) as 16 base64
// characters: each group of three bytes, high byte of each unit first,
// spread to four 6-bit values and those turned into the characters of the
// base64 alphabet (Base64Alphabet, the standard one) by the ranges of its
// values.
WRENFOLD_TARGET_SSSE3 inline __m128i SixUnitsAsCharsSsse3(__m128i units) {
    // Per 32 bits, the three bytes of a group as b1 b0 b2 b1, where b0 is
    // the high byte of a unit (in UTF-16LE, the byte after it).
    const __m128i order = _mm_setr_epi8(0, 1, 3, 0, 5, 2, 4, 5, 6, 7, 9, 6, 11, 8, 10, 11);
    // What 'A', 'a', '0', '+' and '/' add to the values of their ranges,
    // by the ranges' indexes below.
    const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                          '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    const __m128i bytes = _mm_shuffle_epi8(units, order);
    // The four values of each 32 bits to its four bytes, first lowest.
    const __m128i ac = _mm_mulhi_epu16(_mm_and_si128(bytes, _mm_set1_epi32(0x0FC0FC00)), _mm_set1_epi32(0x04000040));
    const __m128i bd = _mm_mullo_epi16(_mm_and_si128(bytes, _mm_set1_epi32(0x003F03F0)), _mm_set1_epi32(0x01000010));
    const __m128i values = _mm_or_si128(ac, bd);
    // 0 to 25 index 13, 26 to 51 index 0, 52 to 61 index 1 to 10, 62 index
    // 11, 63 index 12.
    __m128i index = _mm_subs_epu8(values, _mm_set1_epi8(51));
    const __m128i upper = _mm_cmpgt_epi8(_mm_set1_epi8(26), values);
    index = _mm_or_si128(index, _mm_and_si128(upper, _mm_set1_epi8(13)));
    return _mm_add_epi8(_mm_shuffle_epi8(offsets, index), values);
}

// Twelve units at `in` (24 bytes, a whole number of groups) as 32 base64
// characters.
WRENFOLD_TARGET_SSSE3 inline void EncodeTwelveUnitsSsse3(const std::uint8_t* in, std::uint8_t* out) {
    for (unsigned k = 0; k < 2; ++k) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12 * k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k), SixUnitsAsCharsSsse3(units));
    }
}

// A run's `count` units at `in` (1 to 18, from a group boundary), with the
// characters of its held bytes as the writer closes the run (the bits
// missing from their group zero; by RFC 2152's rules, one unit held closes
// with three characters): to `out`, 16 bytes for each six units or part of
// them; the characters' count. The units after the run (up to 40 bytes
// from `in`) are read and cleared.
template <bool kStandard>
WRENFOLD_TARGET_SSSE3 inline unsigned EncodeClosedRunSsse3(const std::uint8_t* in, unsigned count, std::uint8_t* out) {
    // The unit of each byte of six units.
    const __m128i unitOf = _mm_setr_epi8(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6, 6);
    for (unsigned k = 0; 6 * k < count; ++k) {
        const __m128i keep = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(count - 6 * k)), unitOf);
        const __m128i units = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12 * k)), keep);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k), SixUnitsAsCharsSsse3(units));
    }
    // Three units give eight characters, one more four (three), two more
    // six.
    static constexpr std::uint8_t kTail[] = {0, kStandard ? 3 : 4, 6};
    return 8 * (count / 3) + kTail[count % 3];
}

// The direct units through a table of nibbles, and a run's units turned
// into characters six at a time.
template <bool kStandardRules>
struct TSsse3Form {
    static constexpr bool kStandard = kStandardRules;
    using TMask = unsigned;
    static constexpr unsigned kBlock = 16;
    static constexpr const TDirectNibbles& kNibbles = kDirectNibbles[kStandard ? 1 : 0];
    WRENFOLD_TARGET_SSSE3 static unsigned DirectBlock(const std::uint8_t* in, std::uint8_t* out) {
        const __m128i packed = TSse2::PackedUnits(in);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
        // PSHUFB gives 0 for a byte with its top bit set: none of 0x80 to 0xFF
        // is direct.
        const __m128i low =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.Low.data())), packed);
        const __m128i high = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.High.data())),
                                              _mm_and_si128(_mm_srli_epi16(packed, 4), _mm_set1_epi8(0x0F)));
        const __m128i others = _mm_cmpeq_epi8(_mm_and_si128(low, high), _mm_setzero_si128());
        return static_cast<unsigned>(_mm_movemask_epi8(others)) ^ 0xFFFFu;
    }
    WRENFOLD_TARGET_SSSE3 static void StoreDirect(const std::uint8_t* in, unsigned, std::uint8_t* out) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), TSse2::PackedUnits(in));
    }
    static constexpr bool kEncodesRuns = true;
    static constexpr unsigned kRunUnits = 12;
    WRENFOLD_TARGET_SSSE3 static void EncodeRunUnits(const std::uint8_t* in, std::uint8_t* out) {
        EncodeTwelveUnitsSsse3(in, out);
    }
    WRENFOLD_TARGET_SSSE3 static unsigned EncodeClosedRun(const std::uint8_t* in, unsigned count, std::uint8_t* out) {
        return EncodeClosedRunSsse3<kStandard>(in, count, out);
    }
};

}  // namespace

WRENFOLD_TARGET_SSSE3 unsigned DirectBlockSsse3(const std::uint8_t* in, std::uint8_t* out) {
    return TSsse3Form<false>::DirectBlock(in, out);
}

WRENFOLD_TARGET_SSSE3 [[gnu::flatten]] TEncoded EncodeUtf16Ssse3(TUtf7WriteState& state, const TBase64Pairs& pairs,
                                                                 const std::uint8_t* in, std::size_t units,
                                                                 std::uint8_t* out, std::size_t room) {
    return TUtf7BlockWriter<TSsse3Form<false>>(state, pairs, in, units, out, room).Run();
}

WRENFOLD_TARGET_SSSE3 [[gnu::flatten]] TEncoded EncodeUtf16StandardSsse3(TUtf7WriteState& state,
                                                                         const TBase64Pairs& pairs,
                                                                         const std::uint8_t* in, std::size_t units,
                                                                         std::uint8_t* out, std::size_t room) {
    return TUtf7BlockWriter<TSsse3Form<true>>(state, pairs, in, units, out, room).Run();
}

}  // namespace wrenfold::bulk_utf7
