#include "encoding/encoding_tables.h"
#include "mime/kernels/base64/base64.h"

namespace wrenfold::mime::kernels {

TAdvance DecodeBase64QuantaScalar(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out, bool lineBreaks) {
    const std::uint8_t* table = Base64DecodeTable.data();
    for (;;) {
        if (lineBreaks && in < end && (*in == '\r' || *in == '\n')) {
            ++in;
            continue;
        }
        if (end - in < 4) break;
        const std::uint32_t a = table[in[0]], b = table[in[1]], c = table[in[2]], d = table[in[3]];
        // 254 ("=") and 255 both have the top bits that no value has.
        if ((a | b | c | d) & 0xC0) break;
        const std::uint32_t v = a << 18 | b << 12 | c << 6 | d;
        out[0] = static_cast<std::uint8_t>(v >> 16);
        out[1] = static_cast<std::uint8_t>(v >> 8);
        out[2] = static_cast<std::uint8_t>(v);
        in += 4;
        out += 3;
    }
    return {in, out};
}

}  // namespace wrenfold::mime::kernels
