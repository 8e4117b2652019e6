#include <array>
#include <bit>
#include <cstring>

#include "encoding/encoding_tables.h"
#include "mime/kernels/base64/base64.h"

#define WRENFOLD_FORM_TARGET
#include "mime/kernels/base64/encode_lines.h"

namespace wrenfold::mime::kernels {

namespace {

static_assert(std::endian::native == std::endian::little, "a pair's first character is stored first");

// The two characters of each 12 bits, the first in the low byte: made once
// for the process from the alphabet (8 KB).
const std::array<std::uint16_t, 4096>& Base64Pairs() {
    static const std::array<std::uint16_t, 4096> pairs = [] {
        std::array<std::uint16_t, 4096> made{};
        for (std::size_t bits = 0; bits < made.size(); ++bits) {
            made[bits] = static_cast<std::uint16_t>(static_cast<std::uint8_t>(Base64Alphabet[bits >> 6]) |
                                                    static_cast<std::uint8_t>(Base64Alphabet[bits & 0x3F]) << 8);
        }
        return made;
    }();
    return pairs;
}

// Each group's four characters stored at once, through a table of the
// characters of each 12 bits.
struct TScalarGroups {
    static constexpr bool kWholeLines = false;
    static constexpr std::size_t kGroupsAfterLine = 0;
    const std::uint16_t* Pairs;
    std::uint8_t* Groups(const std::uint8_t* in, std::size_t count, std::uint8_t* out) const {
        for (std::size_t i = 0; i < count; ++i, in += 3, out += 4) {
            const std::uint32_t v = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
            const std::uint32_t chars = std::uint32_t{Pairs[v >> 12]} | std::uint32_t{Pairs[v & 0xFFF]} << 16;
            std::memcpy(out, &chars, 4);
        }
        return out;
    }
    std::uint8_t* WholeLine(const std::uint8_t*, std::uint8_t* out) const { return out; }
};

}  // namespace

TAdvance EncodeBase64GroupsScalar(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out,
                                  TEncodeLines& lines) {
    return EncodeInLines(TScalarGroups{Base64Pairs().data()}, in, end, out, lines);
}

}  // namespace wrenfold::mime::kernels
