#pragma once

#include <string_view>

namespace wrenfold {

// Case-insensitive comparison of the string lists: under the user's locale,
// which for texts of ASCII bytes only means ASCII letters without case and
// every other byte exactly. Returns <0, 0 or >0.
int CompareTextNoCase(std::string_view a, std::string_view b);
bool SameTextNoCase(std::string_view a, std::string_view b);

}  // namespace wrenfold
