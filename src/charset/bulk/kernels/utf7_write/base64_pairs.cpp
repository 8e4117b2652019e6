#include "charset/bulk/kernels/utf7_write/utf7_write.h"
#include "encoding/encoding_tables.h"

namespace wrenfold::bulk_utf7 {

void TBase64Pairs::Fill() {
    for (std::size_t bits = 0; bits < Pair.size(); ++bits) {
        Pair[bits] = static_cast<std::uint16_t>(static_cast<std::uint8_t>(Base64Alphabet[bits >> 6]) |
                                                static_cast<std::uint8_t>(Base64Alphabet[bits & 0x3F]) << 8);
    }
}

const TBase64Pairs& SharedBase64Pairs() {
    static const TBase64Pairs pairs = [] {
        TBase64Pairs made;
        made.Fill();
        return made;
    }();
    return pairs;
}

}  // namespace wrenfold::bulk_utf7
