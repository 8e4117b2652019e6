#pragma once

// ASCII classification and case folding. Only the letters A-Z and a-z have a
// case here; every other byte, 0x80 to 0xFF included, stands for itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wrenfold::text {

constexpr bool IsAsciiByte(unsigned char c) { return c < 0x80; }
constexpr bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAsciiLetter(char c) { return IsAsciiUpper(c) || IsAsciiLower(c); }
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

constexpr char AsciiLower(char c) { return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// True when every byte is below 0x80.
bool IsAsciiText(std::string_view text);

// A copy with A-Z lowered; nothing else changes.
std::string AsciiLowered(std::string_view text);

// Byte order after folding A-Z to a-z; a text that is a prefix of the other
// comes first. Returns <0, 0 or >0.
int CompareAsciiNoCase(std::string_view a, std::string_view b);
bool EqualAsciiNoCase(std::string_view a, std::string_view b);

// Hash and equality without ASCII case, for unordered containers keyed by
// text. Transparent, so string_view probes need no copy.
struct AsciiNoCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const;
};
struct AsciiNoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return EqualAsciiNoCase(a, b); }
};

}  // namespace wrenfold::text
