// GCC 12 takes the intrinsics' own undefined registers (_mm512_undefined_*)
// for uninitialized values (its bug 105593, fixed in GCC 13). Clang, which
// builds the fuzz targets, has no -Wmaybe-uninitialized and GCC no
// -Wunknown-warning-option: each passes over the names it lacks.
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include <immintrin.h>

#include <array>

#include "charset/bulk/kernel_support.h"
#include "charset/bulk/kernels_wide.h"
#include "charset/bulk/target.h"

namespace wrenfold::bulk_kernels {

namespace {

using TIndex = std::array<std::uint8_t, 64>;

// Byte `k` of each unit of two registers of 32 units: 64 bytes.
template <int K>
alignas(64) constexpr TIndex kByteOfUnits = [] {
    TIndex index{};
    for (int i = 0; i < 64; ++i) index[i] = static_cast<std::uint8_t>(2 * i + K);
    return index;
}();

// Units 32 * Half up of 64 low and 64 high bytes.
template <int Half>
alignas(64) constexpr TIndex kInterleave = [] {
    TIndex index{};
    for (int i = 0; i < 64; ++i) index[i] = static_cast<std::uint8_t>((i & 1) * 64 + 32 * Half + i / 2);
    return index;
}();

WRENFOLD_TARGET_AVX512_VBMI inline __m512i Index(const TIndex& index) { return _mm512_load_si512(index.data()); }

// A table's low or high bytes as four registers of 64 entries: two
// 128-entry halves, each reached by one VBMI permute over a pair.
struct TTableBytes {
    __m512i Lower0, Lower1, Upper0, Upper1;
};

// Byte K of each of the 64 units at `at`.
template <int K>
WRENFOLD_TARGET_AVX512_VBMI inline __m512i TablePart(const std::uint8_t* at) {
    return _mm512_permutex2var_epi8(_mm512_loadu_si512(at), Index(kByteOfUnits<K>), _mm512_loadu_si512(at + 64));
}

template <int K>
WRENFOLD_TARGET_AVX512_VBMI inline TTableBytes TableBytes(const std::uint16_t* units) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(units);
    return {TablePart<K>(at), TablePart<K>(at + 128), TablePart<K>(at + 256), TablePart<K>(at + 384)};
}

// The bytes' entries, from one half or the other by their high bit.
WRENFOLD_TARGET_AVX512_VBMI inline __m512i Look(const TTableBytes& t, __m512i bytes, __mmask64 upper) {
    return _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(t.Lower0, bytes, t.Lower1),
                                  _mm512_permutex2var_epi8(t.Upper0, bytes, t.Upper1));
}

}  // namespace

// Blocks of 64 bytes, the table's 256 units held as low and high bytes in
// eight registers; a block with a unit 0 (no character) is left to the
// caller.
WRENFOLD_TARGET_AVX512_VBMI TAdvance SingleByteToUtf16Avx512(const TDecodeTable& table, const std::uint8_t* in,
                                                             const std::uint8_t* inEnd, std::uint8_t* out,
                                                             std::uint8_t* outEnd) {
    if (Left(in, inEnd) < 64 || Left(out, outEnd) < 128) return {in, out};
    const TTableBytes low = TableBytes<0>(table.Units.data());
    const TTableBytes high = TableBytes<1>(table.Units.data());
    do {
        const __m512i bytes = _mm512_loadu_si512(in);
        const __mmask64 upper = _mm512_movepi8_mask(bytes);
        const __m512i lows = Look(low, bytes, upper);
        const __m512i highs = Look(high, bytes, upper);
        const __m512i either = _mm512_or_si512(lows, highs);
        if (_mm512_testn_epi8_mask(either, either) != 0) break;
        _mm512_storeu_si512(out, _mm512_permutex2var_epi8(lows, Index(kInterleave<0>), highs));
        _mm512_storeu_si512(out + 64, _mm512_permutex2var_epi8(lows, Index(kInterleave<1>), highs));
        in += 64;
        out += 128;
    } while (Left(in, inEnd) >= 64 && Left(out, outEnd) >= 128);
    return {in, out};
}

namespace {

// Sixty-four units through the inverse table one by one; false where one is
// not in it.
inline bool InverseBlock64(const TInverseTable& inverse, const std::uint8_t* in, std::uint8_t* out) {
    std::uint32_t found = TInverseTable::kFound;
    for (std::size_t k = 0; k < 64; ++k) {
        const std::uint16_t entry = inverse.Entry(static_cast<char16_t>(in[2 * k] | in[2 * k + 1] << 8));
        found &= entry;
        out[k] = static_cast<std::uint8_t>(entry);
    }
    return found != 0;
}

}  // namespace

// Blocks of 64 units. Where all lie in the first two pages of the inverse
// table (U+0000 to U+01FF: ASCII, Latin-1 and Latin Extended-A, most of the
// text of the Latin charsets), the entries' bytes are found by permutes over
// those pages held in eight registers; a byte 0 there is either a unit not
// in the table or the rare one written as byte 0, and such a block, like a
// block with units of other pages, is looked up unit by unit.
WRENFOLD_TARGET_AVX512_VBMI TAdvance Utf16ToSingleByteAvx512(const TInverseTable& inverse, const std::uint8_t* in,
                                                             const std::uint8_t* inEnd, std::uint8_t* out,
                                                             std::uint8_t* outEnd) {
    if (Left(in, inEnd) < 128 || Left(out, outEnd) < 64) return {in, out};
    const TTableBytes page0 = TableBytes<0>(inverse.Page(0));
    const TTableBytes page1 = TableBytes<0>(inverse.Page(1));
    do {
        const __m512i a = _mm512_loadu_si512(in);
        const __m512i b = _mm512_loadu_si512(in + 64);
        const __m512i lows = _mm512_permutex2var_epi8(a, Index(kByteOfUnits<0>), b);
        const __m512i highs = _mm512_permutex2var_epi8(a, Index(kByteOfUnits<1>), b);
        const __mmask64 inPage1 = _mm512_cmpeq_epi8_mask(highs, _mm512_set1_epi8(1));
        const __mmask64 inPage0 = _mm512_testn_epi8_mask(highs, highs);
        bool done = false;
        if ((inPage0 | inPage1) == ~__mmask64{0}) {
            const __mmask64 upper = _mm512_movepi8_mask(lows);
            __m512i bytes = Look(page0, lows, upper);
            if (inPage1 != 0) bytes = _mm512_mask_blend_epi8(inPage1, bytes, Look(page1, lows, upper));
            if (_mm512_testn_epi8_mask(bytes, bytes) == 0) {
                _mm512_storeu_si512(out, bytes);
                done = true;
            }
        }
        if (!done && !InverseBlock64(inverse, in, out)) break;
        in += 128;
        out += 64;
    } while (Left(in, inEnd) >= 128 && Left(out, outEnd) >= 64);
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
