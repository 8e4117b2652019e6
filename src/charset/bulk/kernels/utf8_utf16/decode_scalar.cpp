#include "charset/bulk/kernel_support.h"
#include "charset/bulk/kernels.h"

namespace wrenfold::bulk_kernels {

namespace {

// Eight units of which some are at or above U+0800, at most 24 bytes; a
// unit is stored as four bytes, of which the next unit overwrites what is
// not its own.
inline std::uint8_t* Utf8Block8(const std::uint8_t* in, std::uint8_t* out) {
    for (std::size_t k = 0; k < 8; ++k) {
        const std::uint32_t unit = Load16(in + 2 * k);
        const std::uint32_t two = (0xC0 | (unit >> 6)) | ((0x80 | (unit & 0x3F)) << 8);
        const std::uint32_t three =
            (0xE0 | (unit >> 12)) | ((0x80 | ((unit >> 6) & 0x3F)) << 8) | ((0x80 | (unit & 0x3F)) << 16);
        const std::uint32_t word = unit < 0x80 ? unit : unit < 0x800 ? two : three;
        std::memcpy(out, &word, 4);
        out += 1 + static_cast<std::size_t>(unit >= 0x80) + static_cast<std::size_t>(unit >= 0x800);
    }
    return out;
}

}  // namespace

TAdvance Utf16ToUtf8Scalar(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd) {
    // Eight units give at most 24 bytes; a three-byte unit is stored as four.
    while (Left(in, inEnd) >= 16 && Left(out, outEnd) >= 25) {
        const std::uint64_t a = Load64(in);
        const std::uint64_t b = Load64(in + 8);
        std::uint64_t any = a | b;
        any |= any >> 32;
        any |= any >> 16;
        const auto bits = static_cast<std::uint16_t>(any);
        if (bits < 0x80) {
            std::uint64_t bytes = 0;
            for (int k = 0; k < 4; ++k) {
                bytes |= ((a >> (16 * k)) & 0xFF) << (8 * k);
                bytes |= ((b >> (16 * k)) & 0xFF) << (8 * (k + 4));
            }
            Store64(out, bytes);
            out += 8;
        } else if (bits < 0x800) {
            // One or two bytes a unit: both written, the second overwritten
            // by the next unit where there is only one.
            for (std::size_t k = 0; k < 8; ++k) {
                const std::uint32_t unit = Load16(in + 2 * k);
                const std::uint32_t two = (0xC0 | (unit >> 6)) | ((0x80 | (unit & 0x3F)) << 8);
                const bool wide = unit >= 0x80;
                Store16(out, wide ? two : unit);
                out += 1 + static_cast<std::size_t>(wide);
            }
        } else {
            out = Utf8Block8(in, out);
        }
        in += 16;
    }
    return {in, out};
}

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
