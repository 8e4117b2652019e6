#include "charset/bulk/kernels/utf32/utf32.h"

namespace wrenfold::bulk_kernels {

namespace {

inline std::uint32_t Load32(const std::uint8_t* at, bool big) {
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return big ? __builtin_bswap32(value) : value;
}

inline void Store32(std::uint8_t* at, std::uint32_t value, bool big) {
    if (big) value = __builtin_bswap32(value);
    std::memcpy(at, &value, 4);
}

constexpr bool IsSurrogate(std::uint32_t value) { return (value & 0xF800) == 0xD800; }

}  // namespace

TAdvance Utf32ToUtf16Scalar(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd,
                            bool big) {
    while (Left(in, inEnd) >= 4 && Left(out, outEnd) >= 2) {
        const std::uint32_t value = Load32(in, big);
        if (value > 0xFFFF || IsSurrogate(value)) break;
        Store16(out, value);
        in += 4;
        out += 2;
    }
    return {in, out};
}

TAdvance Utf16ToUtf32Scalar(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd,
                            bool big) {
    while (Left(in, inEnd) >= 2 && Left(out, outEnd) >= 4) {
        const std::uint16_t unit = Load16(in);
        if (IsSurrogate(unit)) break;
        Store32(out, unit, big);
        in += 2;
        out += 4;
    }
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
