#include "charset/bulk/kernels/kernel_support.h"
#include "charset/bulk/kernels/single_byte/single_byte.h"

namespace wrenfold::bulk_kernels {

namespace {

// One block of 8 units through the inverse table; false where a unit is
// not in it.
inline bool InverseBlock8(const TInverseTable& inverse, const std::uint8_t* in, std::uint8_t* out) {
    std::uint32_t found = TInverseTable::kFound;
    for (std::size_t k = 0; k < 8; ++k) {
        const std::uint16_t entry = inverse.Entry(static_cast<char16_t>(Load16(in + 2 * k)));
        found &= entry;
        out[k] = static_cast<std::uint8_t>(entry);
    }
    return found != 0;
}

}  // namespace

TAdvance Utf16ToSingleByteScalar(const TInverseTable& inverse, const std::uint8_t* in, const std::uint8_t* inEnd,
                                 std::uint8_t* out, std::uint8_t* outEnd) {
    while (Left(in, inEnd) >= 16 && Left(out, outEnd) >= 8) {
        if (!InverseBlock8(inverse, in, out)) break;
        in += 16;
        out += 8;
    }
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
