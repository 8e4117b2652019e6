#include "charset/bulk/kernels/utf16_surrogates/utf16_surrogates.h"
#include "cpu/simd_sse2.h"

#define WRENFOLD_FORM_TARGET WRENFOLD_TARGET_SSE2
#include "charset/bulk/kernels/utf16_surrogates/scan.h"

namespace wrenfold::bulk_standard {

WRENFOLD_TARGET_SSE2 std::size_t UnitsBeforeSurrogateSse2(const std::uint8_t* in, std::size_t units) {
    return ScanForSurrogate<cpu::TSse2>(in, units, UnitsBeforeSurrogateScalar);
}

}  // namespace wrenfold::bulk_standard
