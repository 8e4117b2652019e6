#include "charset/bulk/kernels/utf16_swap/utf16_swap.h"

namespace wrenfold::bulk_standard {

void SwapUnitsScalar(const std::uint8_t* in, std::size_t units, std::uint8_t* out) {
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint8_t first = in[2 * i];
        out[2 * i] = in[2 * i + 1];
        out[2 * i + 1] = first;
    }
}

}  // namespace wrenfold::bulk_standard
