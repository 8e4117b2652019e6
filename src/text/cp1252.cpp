#include "text/cp1252.h"

#include <algorithm>
#include <iterator>

namespace wrenfold::text {

namespace {

// 0x80-0x9F. The five bytes the code page leaves unassigned map to the C1
// controls of the same value, as Windows' own table has them.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char EncodeCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    const auto* const hit = std::find(std::begin(kHigh), std::end(kHigh), cp);
    return hit != std::end(kHigh) ? static_cast<char>(0x80 + (hit - std::begin(kHigh))) : '?';
}

}  // namespace wrenfold::text
