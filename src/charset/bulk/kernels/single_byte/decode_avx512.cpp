#include "cpu/simd_avx512.h"

#include "charset/bulk/kernels/kernel_support.h"
#include "charset/bulk/kernels/single_byte/single_byte.h"
#include "charset/bulk/kernels/single_byte/table_registers.h"

namespace wrenfold::bulk_kernels {

using namespace table_registers;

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

}  // namespace wrenfold::bulk_kernels
