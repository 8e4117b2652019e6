#include "safe_name.h"

#include <array>

#include "text/ascii.h"
#include "text/utf.h"

namespace wrenfold::mime_tool {

namespace {

constexpr std::size_t kMaxExtension = 20;

bool IsRefused(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    // The marks that turn the direction of text, and those that set it.
    if (c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) {
        return true;
    }
    switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '|':
    case '?':
    case '*': return true;
    default: return false;
    }
}

std::string_view LastComponent(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string Replaced(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const text::Utf8Step step = text::DecodeUtf8CodePoint(name.substr(i));
        if (step.Error != text::UtfError::None) {
            out += '_';
            ++i;
            continue;
        }
        if (IsRefused(step.CodePoint)) {
            out += '_';
        } else {
            out.append(name.substr(i, step.Length));
        }
        i += step.Length;
    }
    return out;
}

std::string Trimmed(const std::string& name) {
    const std::size_t first = name.find_first_not_of(". ");
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(". ") - first + 1);
}

// CON, con.txt, "LPT1 .log", COM¹: what Windows opens as a device.
bool IsDeviceName(const std::string& name) {
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    const std::string lower = text::AsciiLowered(stem);
    static constexpr std::array<std::string_view, 6> kWhole = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    for (const std::string_view device : kWhole) {
        if (lower == device) return true;
    }
    if (lower.size() < 4 || (lower.compare(0, 3, "com") != 0 && lower.compare(0, 3, "lpt") != 0)) return false;
    const std::string_view digit = std::string_view(lower).substr(3);
    if (digit.size() == 1) return digit[0] >= '0' && digit[0] <= '9';
    // Windows takes the superscript digits one, two and three as digits.
    return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

// The end of the longest prefix of `text` of at most `size` bytes that
// ends between characters.
std::size_t CharacterEnd(std::string_view text, std::size_t size) {
    if (size >= text.size()) return text.size();
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
    return size;
}

std::string Shortened(const std::string& name) {
    if (name.size() <= kMaxSafeName) return name;
    const std::size_t dot = name.rfind('.');
    const bool extension = dot != std::string::npos && dot > 0 && name.size() - dot <= kMaxExtension;
    const std::string tail = extension ? name.substr(dot) : std::string();
    const std::string_view stem = std::string_view(name).substr(0, extension ? dot : name.size());
    return std::string(stem.substr(0, CharacterEnd(stem, kMaxSafeName - tail.size()))) + tail;
}

}  // namespace

std::string SafeFileName(std::string_view name) {
    std::string safe = Trimmed(Replaced(LastComponent(name)));
    if (safe.empty()) return safe;
    if (IsDeviceName(safe)) safe = "_" + safe;
    // Cutting may leave a dot or a space at the end of the stem.
    return Trimmed(Shortened(safe));
}

std::string NumberedName(const std::string& name, int number) {
    const std::size_t dot = name.rfind('.');
    const std::size_t at = dot != std::string::npos && dot > 0 ? dot : name.size();
    return name.substr(0, at) + "-" + std::to_string(number) + name.substr(at);
}

}  // namespace wrenfold::mime_tool
