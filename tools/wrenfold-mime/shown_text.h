#pragma once

// Decoded text as the tool writes it on a line of its own: UTF-8 whose
// control characters, which could end the line or steer a terminal, are
// written \xNN instead.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wrenfold::mime_tool {

struct TShown {
    std::uint32_t Code = 0;
    bool NotUtf8 = false;  // a byte that begins no UTF-8 sequence
};

// U+0000 to U+001F but TAB, U+007F to U+009F: each as "\x" and its code
// in two hexadecimal digits, as is a byte that is not UTF-8. `shown` gets
// each one that was written so, in order.
std::string OnOneLine(std::string_view utf8, std::vector<TShown>& shown);

// The fault that says so: "control character U+000D written as \x0D".
std::string ShownMessage(const TShown& shown);

}  // namespace wrenfold::mime_tool
