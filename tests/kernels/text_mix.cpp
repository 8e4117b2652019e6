#include "kernels/text_mix.h"

#include <iterator>

namespace wrenfold::kernel_tests {

void PutUnit(std::vector<std::uint8_t>& out, std::uint16_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}
std::string UnitBytes(std::uint16_t unit) { return std::string{static_cast<char>(unit), static_cast<char>(unit >> 8)}; }

std::string Utf8Of(std::uint16_t unit) {
    std::string out;
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
    return out;
}

std::uint16_t SomeUnit(std::mt19937& random, TMix mix) {
    static constexpr std::uint16_t kEdges[] = {0x0000, 0x0001, 0x007F, 0x0080, 0x07FF, 0x0800, 0x0FFF, 0x1000,
                                               0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFE, 0xFFFF};
    static constexpr std::uint16_t kTwoByteEdges[] = {0x0000, 0x0001, 0x007F, 0x0080, 0x07FF};
    if (mix == TMix::UpToTwoBytes) {
        switch (random() % 4) {
        case 0: return kTwoByteEdges[random() % std::size(kTwoByteEdges)];
        case 1: return static_cast<std::uint16_t>(0x20 + random() % 0x5F);
        default: return static_cast<std::uint16_t>(0x80 + random() % 0x780);
        }
    }
    if (mix == TMix::MostlyAscii) {
        return random() % 40 == 0 ? static_cast<std::uint16_t>(0x80 + random() % 0x780)
                                  : static_cast<std::uint16_t>(0x20 + random() % 0x5F);
    }
    switch (random() % 6) {
    case 0: return kEdges[random() % std::size(kEdges)];
    case 1:
    case 2: return static_cast<std::uint16_t>(0x20 + random() % 0x5F);
    case 3: return static_cast<std::uint16_t>(0x80 + random() % 0x780);
    default: return static_cast<std::uint16_t>(0x800 + random() % 0xF800);
    }
}

TMix MixFor(std::size_t length) { return static_cast<TMix>(length % 3); }

}  // namespace wrenfold::kernel_tests
