#include "charset/bulk/kernels/utf7_read/utf7_read.h"

#include <cstring>

#include "encoding/encoding_tables.h"

namespace wrenfold::bulk_utf7 {

namespace {

// Outside a run: a read of its own value that gives a unit.
inline bool IsDirectByte(std::uint8_t byte) { return byte != 0 && byte != '+' && byte < 0x80; }

}  // namespace

void ClassifyScalar(const std::uint8_t* in, TWindow& window) {
    window.Stop = window.Base64 = window.Dash = 0;
    for (std::size_t i = 0; i < TWindow::kSize; ++i) {
        window.Wide[2 * i] = in[i];
        window.Wide[2 * i + 1] = 0;
        const std::uint64_t bit = std::uint64_t{1} << i;
        if (!IsDirectByte(in[i])) window.Stop |= bit;
        if (IsUtf7Base64Char(in[i])) window.Base64 |= bit;
        if (in[i] == '-') window.Dash |= bit;
    }
}

std::size_t DirectBytesScalar(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    std::size_t i = 0;
    for (; i < count && IsDirectByte(in[i]); ++i) out[i] = in[i];
    return i;
}

std::size_t DirectUnitsScalar(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    std::size_t i = 0;
    for (; i < count && IsDirectByte(in[i]); ++i) {
        out[2 * i] = in[i];
        out[2 * i + 1] = 0;
    }
    return i;
}

bool DecodeRunUnitsScalar(const TBase64Values& values, const std::uint8_t* in, unsigned chars, unsigned units,
                          std::uint8_t* out) {
    for (unsigned done = 0; done < units; done += 3, in += 8, chars -= 8, out += 6) {
        const std::uint64_t le = chars >= 8 ? DecodeEightUnits(values, in) : DecodeLeadingUnits(values, in, chars);
        const unsigned count = units - done < 3 ? units - done : 3;
        for (unsigned k = 0; k < count; ++k) {
            if (static_cast<std::uint16_t>(le >> (16 * k)) == 0) return false;
        }
        std::memcpy(out, &le, 8);
    }
    return true;
}

}  // namespace wrenfold::bulk_utf7
