#include "charset/bulk/kernels/kernel_support.h"
#include "charset/bulk/kernels/single_byte/single_byte.h"

namespace wrenfold::bulk_kernels {

namespace {

// One block of 16 bytes through the table; false where a byte has no
// character.
inline bool TableBlock16(const TDecodeTable& table, const std::uint8_t* in, std::uint8_t* out) {
    std::uint32_t marks = 0;
    for (std::size_t k = 0; k < 16; ++k) {
        const std::uint32_t entry = table.Marked[in[k]];
        marks |= entry;
        Store16(out + 2 * k, entry);
    }
    return (marks & kNoCharacter) == 0;
}

}  // namespace

TAdvance SingleByteToUtf16Scalar(const TDecodeTable& table, const std::uint8_t* in, const std::uint8_t* inEnd,
                                 std::uint8_t* out, std::uint8_t* outEnd) {
    while (Left(in, inEnd) >= 16 && Left(out, outEnd) >= 32) {
        if (!TableBlock16(table, in, out)) break;
        in += 16;
        out += 32;
    }
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
