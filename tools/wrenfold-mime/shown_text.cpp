#include "shown_text.h"

#include <cstdio>

#include "text/utf.h"

namespace wrenfold::mime_tool {

namespace {

bool IsControl(std::uint32_t code) { return (code < 0x20 && code != '\t') || (code >= 0x7F && code <= 0x9F); }

std::string Escape(std::uint32_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned>(code));
    return text;
}

}  // namespace

std::string OnOneLine(std::string_view utf8, std::vector<TShown>& shown) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += utf8[i++];
            continue;
        }
        const text::Utf8Step step = text::DecodeUtf8CodePoint(utf8.substr(i));
        // The decoders give UTF-8; a byte that is none is shown as a
        // control is, rather than written as it is.
        const std::uint32_t code = step.Error == text::UtfError::None ? step.CodePoint : byte;
        const std::size_t length = step.Error == text::UtfError::None ? step.Length : 1;
        if (step.Error != text::UtfError::None || IsControl(code)) {
            out += Escape(code);
            shown.push_back({code, step.Error != text::UtfError::None});
        } else {
            out.append(utf8.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::string ShownMessage(const TShown& shown) {
    char text[64];
    const auto code = static_cast<unsigned>(shown.Code);
    if (shown.NotUtf8) {
        std::snprintf(text, sizeof text, "byte 0x%02X that is not UTF-8 written as \\x%02X", code, code);
    } else {
        std::snprintf(text, sizeof text, "control character U+%04X written as \\x%02X", code, code);
    }
    return text;
}

}  // namespace wrenfold::mime_tool
