#include <algorithm>
#include <cstring>

#include "encoding/encoding_tables.h"
#include "mime/kernels/base64/base64.h"

namespace wrenfold::mime::kernels {

namespace {

// `groups` groups of three bytes as four characters each, each group's
// four stored at once.
std::uint8_t* EncodeGroups(const std::uint8_t* in, std::size_t groups, std::uint8_t* out) {
    const auto* alphabet = reinterpret_cast<const std::uint8_t*>(Base64Alphabet.data());
    for (std::size_t i = 0; i < groups; ++i, in += 3, out += 4) {
        const std::uint32_t v = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
        const std::uint8_t chars[4] = {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63],
                                       alphabet[v & 63]};
        std::memcpy(out, chars, 4);
    }
    return out;
}

}  // namespace

TAdvance EncodeBase64GroupsScalar(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out,
                                  TEncodeLines& lines) {
    std::size_t groups = static_cast<std::size_t>(end - in) / 3;
    if (lines.Columns == 0) return {in + groups * 3, EncodeGroups(in, groups, out)};
    // The state in locals: the loop stores nothing but output.
    const std::size_t columns = lines.Columns;
    std::size_t column = lines.Column;
    while (groups > 0) {
        if (column == columns) {
            if (lines.Crlf) *out++ = '\r';
            *out++ = '\n';
            column = 0;
        }
        const std::size_t taken = std::min(groups, (columns - column) / 4);
        out = EncodeGroups(in, taken, out);
        in += taken * 3;
        column += taken * 4;
        groups -= taken;
    }
    lines.Column = column;
    return {in, out};
}

}  // namespace wrenfold::mime::kernels
