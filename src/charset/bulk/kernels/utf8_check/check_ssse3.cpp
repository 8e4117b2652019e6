#include <cstddef>
#include <cstdint>

#include "charset/bulk/kernels/utf8_check/utf8_check.h"
#include "cpu/simd_sse2.h"

#define WRENFOLD_FORM_TARGET WRENFOLD_TARGET_SSSE3
#include "charset/bulk/kernels/utf8_check/keiser_lemire.h"

namespace wrenfold::bulk_standard {

WRENFOLD_TARGET_SSSE3 bool Utf8WellFormedSsse3(const std::uint8_t* in, std::size_t count) {
    return keiser_lemire::TChecker<cpu::TSsse3>::WellFormed(in, count);
}

}  // namespace wrenfold::bulk_standard
