#include "cpu/simd_avx512.h"

#include "charset/bulk/kernels/kernel_support.h"
#include "charset/bulk/kernels/single_byte/single_byte.h"
#include "charset/bulk/kernels/single_byte/table_registers.h"

namespace wrenfold::bulk_kernels {

using namespace table_registers;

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

// Blocks while they lie in page 0 and page `high` of the inverse table,
// whose entries' bytes are found by permutes over the two pages held in
// eight registers; gives the page that a block beyond them asks for (one
// that it lies in with page 0), or 0 where the blocks end: at the end
// of the input or the room, or at a unit not in the table. A byte 0 from
// the permutes is either a unit not in the table or the rare one written
// as byte 0, and such a block, like a block with units of more pages, is
// looked up unit by unit.
WRENFOLD_TARGET_AVX512_VBMI inline std::uint8_t BlocksInPages(const TInverseTable& inverse, const TTableBytes& page0,
                                                              std::uint8_t high, const std::uint8_t*& in,
                                                              const std::uint8_t* inEnd, std::uint8_t*& out,
                                                              std::uint8_t* outEnd) {
    const TTableBytes other = TableBytes<0>(inverse.Page(high));
    const __m512i highBytes = _mm512_set1_epi8(static_cast<char>(high));
    do {
        const __m512i a = _mm512_loadu_si512(in);
        const __m512i b = _mm512_loadu_si512(in + 64);
        const __m512i lows = _mm512_permutex2var_epi8(a, Index(kByteOfUnits<0>), b);
        const __m512i highs = _mm512_permutex2var_epi8(a, Index(kByteOfUnits<1>), b);
        const __mmask64 inPage0 = _mm512_testn_epi8_mask(highs, highs);
        const __mmask64 inOther = _mm512_cmpeq_epi8_mask(highs, highBytes);
        bool done = false;
        if ((inPage0 | inOther) == ~__mmask64{0}) {
            const __mmask64 upper = _mm512_movepi8_mask(lows);
            __m512i bytes = Look(page0, lows, upper);
            if (inOther != 0) bytes = _mm512_mask_blend_epi8(inOther, bytes, Look(other, lows, upper));
            if (_mm512_testn_epi8_mask(bytes, bytes) == 0) {
                _mm512_storeu_si512(out, bytes);
                done = true;
            }
        } else {
            // Another page is taken only for a block that it would hold
            // with page 0; a block of several pages goes unit by unit, and
            // the page held stays for the blocks after it.
            const std::uint8_t first = in[2 * static_cast<unsigned>(__builtin_ctzll(~inPage0)) + 1];
            const __mmask64 inFirst = _mm512_cmpeq_epi8_mask(highs, _mm512_set1_epi8(static_cast<char>(first)));
            if ((inPage0 | inFirst) == ~__mmask64{0}) return first;
        }
        if (!done && !InverseBlock64(inverse, in, out)) return 0;
        in += 128;
        out += 64;
    } while (Left(in, inEnd) >= 128 && Left(out, outEnd) >= 64);
    return 0;
}

}  // namespace

// Blocks of 64 units over page 0 (U+0000 to U+00FF: ASCII and Latin-1) and
// one other page (Latin Extended-A first; Greek, Cyrillic, Hebrew, Arabic,
// Thai: the letters of most single-byte charsets' text), the other page's
// registers loaded again when a block asks for another than the last.
WRENFOLD_TARGET_AVX512_VBMI TAdvance Utf16ToSingleByteAvx512(const TInverseTable& inverse, const std::uint8_t* in,
                                                             const std::uint8_t* inEnd, std::uint8_t* out,
                                                             std::uint8_t* outEnd) {
    if (Left(in, inEnd) < 128 || Left(out, outEnd) < 64) return {in, out};
    const TTableBytes page0 = TableBytes<0>(inverse.Page(0));
    std::uint8_t high = 1;
    while (high != 0) high = BlocksInPages(inverse, page0, high, in, inEnd, out, outEnd);
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
