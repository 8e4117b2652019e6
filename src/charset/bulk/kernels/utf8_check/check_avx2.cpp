#include <cstddef>
#include <cstdint>

#include "charset/bulk/kernels/utf8_check/utf8_check.h"
#include "cpu/simd_avx2.h"

#define WRENFOLD_FORM_TARGET WRENFOLD_TARGET_AVX2
#include "charset/bulk/kernels/utf8_check/keiser_lemire.h"

namespace wrenfold::bulk_standard {

WRENFOLD_TARGET_AVX2 bool Utf8WellFormedAvx2(const std::uint8_t* in, std::size_t count) {
    return keiser_lemire::TChecker<cpu::TAvx2>::WellFormed(in, count);
}

}  // namespace wrenfold::bulk_standard
