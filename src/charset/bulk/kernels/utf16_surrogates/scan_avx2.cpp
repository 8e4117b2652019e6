#include "charset/bulk/kernels/utf16_surrogates/utf16_surrogates.h"
#include "cpu/simd_avx2.h"

#define WRENFOLD_FORM_TARGET WRENFOLD_TARGET_AVX2
#include "charset/bulk/kernels/utf16_surrogates/scan.h"

namespace wrenfold::bulk_standard {

WRENFOLD_TARGET_AVX2 std::size_t UnitsBeforeSurrogateAvx2(const std::uint8_t* in, std::size_t units) {
    return ScanForSurrogate<cpu::TAvx2>(in, units, UnitsBeforeSurrogateSse2);
}

}  // namespace wrenfold::bulk_standard
