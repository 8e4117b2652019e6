#include <cstring>

#include "charset/bulk/kernels/ascii_runs/ascii_runs.h"
#include "charset/bulk/kernels/kernel_support.h"
#include "cpu/simd_sse2.h"

#define WRENFOLD_FORM_TARGET WRENFOLD_TARGET_SSE2
#include "charset/bulk/kernels/ascii_runs/runs.h"

namespace wrenfold::ascii_runs {

using TForm = TRuns<cpu::TSse2>;

WRENFOLD_TARGET_SSE2 std::size_t CopySse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                          std::uint8_t lo) {
    return TForm::Copy(in, count, out, lo);
}
WRENFOLD_TARGET_SSE2 std::size_t WidenSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                           std::uint8_t lo) {
    return TForm::Widen(in, count, out, lo);
}
WRENFOLD_TARGET_SSE2 std::size_t NarrowSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                            std::uint8_t lo) {
    return TForm::Narrow(in, count, out, lo);
}

}  // namespace wrenfold::ascii_runs
