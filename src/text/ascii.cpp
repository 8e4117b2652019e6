/*
 * Works on text byte by byte through the folding helpers of the header, so no locale has a say.
 * Comparison, equality and hash all fold with AsciiLower. Texts that are equal without case
 * therefore hash alike, as unordered containers require.
 */
#include "text/ascii.h"

namespace wrenfold::text {

bool IsAsciiText(std::string_view text) {
    for (const char c : text) {
        if (!IsAsciiByte(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string AsciiLowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = AsciiLower(c);
    return lowered;
}

int CompareAsciiNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed. Folding
        // downwards also decides punctuation: '_' (0x5F) comes before 'A', which counts as 0x61.
        const auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

std::size_t AsciiNoCaseHash::operator()(std::string_view text) const {
    // FNV-1a, 32-bit on both builds: short keys need no more.
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(AsciiLower(c));
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace wrenfold::text
