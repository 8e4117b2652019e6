#include "charset/bulk/kernels/kernel_support.h"
#include "charset/bulk/kernels/utf8_utf16/utf8_utf16.h"

namespace wrenfold::bulk_kernels {

TAdvance Utf8ToUtf16Scalar(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd) {
    // Up to 16 reads a round, each of at most three bytes and one unit.
    while (Left(in, inEnd) >= 48 && Left(out, outEnd) >= 32) {
        const std::uint64_t a = Load64(in);
        const std::uint64_t b = Load64(in + 8);
        if (((a | b) & kHighBits) == 0) {
            WidenWord(a, out);
            WidenWord(b, out + 16);
            in += 16;
            out += 32;
            continue;
        }
        for (int k = 0; k < 16; ++k) {
            const std::uint32_t lead = in[0];
            if (lead < 0x80) {
                Store16(out, lead);
                in += 1;
            } else if (lead - 0xC2 < 0x1E) {
                // C2..DF: never overlong.
                Store16(out, ((lead & 0x1F) << 6) | (in[1] & 0x3F));
                in += 2;
            } else if ((lead & 0xF0) == 0xE0) {
                const std::uint32_t unit = ((lead & 0x0F) << 12) | ((in[1] & 0x3Fu) << 6) | (in[2] & 0x3Fu);
                if (unit < 0x800) return {in, out};
                Store16(out, unit);
                in += 3;
            } else {
                return {in, out};
            }
            out += 2;
        }
    }
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
