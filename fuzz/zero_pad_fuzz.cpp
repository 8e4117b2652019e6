// ZeroPadInt against a plain reference over every number and width.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "util/strings.h"

// Builds the expected text digit by digit and compares it with ZeroPadInt. The sign counts towards
// the width and zeros go before it: -5 at width 4 is expected as "00-5".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    std::int32_t number = 0;
    std::int32_t width = 0;
    std::memcpy(&number, data, 4);
    std::memcpy(&width, data + 4, 4);
    // Widths up to 4 KiB: beyond that only the allocation grows.
    if (width > 0xFFF) width %= 0x1000;

    std::string digits;
    // Widened before negating, since the magnitude of INT32_MIN does not fit in 32 bits.
    std::int64_t magnitude = number < 0 ? -static_cast<std::int64_t>(number) : number;
    // The body runs once even for 0, which gives "0".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) digits.insert(digits.begin(), '-');
    // Compared as signed values, so a negative width pads nothing.
    if (static_cast<std::int64_t>(digits.size()) < width) {
        digits = std::string(static_cast<std::size_t>(width) - digits.size(), '0') + digits;
    }

    const std::string result = wrenfold::ZeroPadInt(number, width);
    FUZZ_CHECK(result == digits, std::to_string(number) + " width " + std::to_string(width) + ": " + result);
    return 0;
}
