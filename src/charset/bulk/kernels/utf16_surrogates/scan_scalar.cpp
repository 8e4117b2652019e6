#include "charset/bulk/kernels/utf16_surrogates/utf16_surrogates.h"

namespace wrenfold::bulk_standard {

std::size_t UnitsBeforeSurrogateScalar(const std::uint8_t* in, std::size_t units) {
    for (std::size_t i = 0; i < units; ++i) {
        if ((in[2 * i + 1] & 0xF8) == 0xD8) return i;
    }
    return units;
}

}  // namespace wrenfold::bulk_standard
