#include "cpu/simd_avx512.h"

#include <cstddef>
#include <cstdint>

#include "charset/bulk/kernels/utf8_check/utf8_check.h"

#define WRENFOLD_FORM_TARGET WRENFOLD_TARGET_AVX512
#include "charset/bulk/kernels/utf8_check/keiser_lemire.h"

namespace wrenfold::bulk_standard {

WRENFOLD_TARGET_AVX512 bool Utf8WellFormedAvx512(const std::uint8_t* in, std::size_t count) {
    return keiser_lemire::TChecker<cpu::TAvx512>::WellFormed(in, count);
}

}  // namespace wrenfold::bulk_standard
