#include "charset/bulk/kernels/kernel_support.h"
#include "charset/bulk/kernels/utf8_utf16/utf8_utf16.h"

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

}  // namespace wrenfold::bulk_kernels
