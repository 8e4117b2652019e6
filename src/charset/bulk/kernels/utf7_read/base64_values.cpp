#include "charset/bulk/kernels/utf7_read/utf7_read.h"
#include "encoding/encoding_tables.h"

namespace wrenfold::bulk_utf7 {

void TBase64Values::Fill() {
    for (std::size_t byte = 0; byte < Value.size(); ++byte) {
        const bool base64 = IsUtf7Base64Char(static_cast<std::uint8_t>(byte));
        Value[byte] = base64 ? Base64DecodeTable[byte] : 0xFF;
        for (unsigned k = 0; k < 4; ++k) {
            Placed[k][byte] = base64 ? std::uint32_t{Value[byte]} << (18 - 6 * k) : std::uint32_t{1} << (24 + k);
            // A group's 24 bits, bytes g0 g1 g2 from the highest: in a
            // first group the units' bytes 1, 0 and 3, in a second group
            // bytes 2, 5 and 4.
            const std::uint32_t group = Placed[k][byte] & 0xFFFFFF;
            First[k][byte] = base64 ? (group >> 8 | (group & 0xFF) << 24) : std::uint32_t{1} << (16 + k);
            Second[k][byte] = base64 ? (std::uint64_t{group & 0xFF0000} | std::uint64_t{group & 0xFFFF} << 32)
                                     : std::uint64_t{1} << (48 + k);
        }
    }
}

}  // namespace wrenfold::bulk_utf7
