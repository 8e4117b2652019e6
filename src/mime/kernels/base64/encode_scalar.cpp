#include <cstring>

#include "encoding/encoding_tables.h"
#include "mime/kernels/base64/base64.h"

#define WRENFOLD_FORM_TARGET
#include "mime/kernels/base64/encode_lines.h"

namespace wrenfold::mime::kernels {

namespace {

// Each group's four characters stored at once.
struct TScalarGroups {
    static constexpr bool kWholeLines = false;
    static constexpr std::size_t kGroupsAfterLine = 0;
    std::uint8_t* Groups(const std::uint8_t* in, std::size_t count, std::uint8_t* out) const {
        const auto* alphabet = reinterpret_cast<const std::uint8_t*>(Base64Alphabet.data());
        for (std::size_t i = 0; i < count; ++i, in += 3, out += 4) {
            const std::uint32_t v = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
            const std::uint8_t chars[4] = {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63],
                                           alphabet[v & 63]};
            std::memcpy(out, chars, 4);
        }
        return out;
    }
    std::uint8_t* WholeLine(const std::uint8_t*, std::uint8_t* out) const { return out; }
};

}  // namespace

TAdvance EncodeBase64GroupsScalar(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out,
                                  TEncodeLines& lines) {
    return EncodeInLines(TScalarGroups{}, in, end, out, lines);
}

}  // namespace wrenfold::mime::kernels
