#include "base/text_compare.h"

#include "platform/platform.h"

namespace wrenfold {

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAsciiText(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

namespace {

int CompareAsciiNoCase(std::string_view a, std::string_view b) {
    const auto n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

int CompareTextNoCase(std::string_view a, std::string_view b) {
    if (IsAsciiText(a) && IsAsciiText(b)) return CompareAsciiNoCase(a, b);
    return platform::CompareTextLocale(a, b);
}

bool SameTextNoCase(std::string_view a, std::string_view b) {
    if (IsAsciiText(a) && IsAsciiText(b)) {
        return a.size() == b.size() && CompareAsciiNoCase(a, b) == 0;
    }
    return platform::CompareTextLocale(a, b) == 0;
}

}  // namespace wrenfold
