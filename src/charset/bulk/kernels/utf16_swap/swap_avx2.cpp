#include <cstddef>
#include <cstdint>

#include "charset/bulk/kernels/utf16_swap/utf16_swap.h"
#include "cpu/simd_avx2.h"

#define WRENFOLD_FORM_TARGET WRENFOLD_TARGET_AVX2
#include "charset/bulk/kernels/utf16_swap/swap.h"

namespace wrenfold::bulk_standard {

WRENFOLD_TARGET_AVX2 void SwapUnitsAvx2(const std::uint8_t* in, std::size_t units, std::uint8_t* out) {
    SwapRegisters<cpu::TAvx2>(in, units, out);
}

}  // namespace wrenfold::bulk_standard
