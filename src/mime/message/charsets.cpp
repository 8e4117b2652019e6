#include "mime/message/charsets.h"

#include "charset/names.h"
#include "charset/standard.h"
#include "text/ascii.h"

namespace wrenfold::mime {

namespace {

std::string_view Trimmed(std::string_view label) {
    while (!label.empty() && (label.front() == ' ' || label.front() == '\t')) label.remove_prefix(1);
    while (!label.empty() && (label.back() == ' ' || label.back() == '\t')) label.remove_suffix(1);
    return label;
}

}  // namespace

std::optional<std::string> MessageCharsetKey(std::string_view label) {
    label = Trimmed(label);
    // The empty name is the registry's own key, which no message means.
    if (label.empty()) return std::nullopt;
    return ResolveCharsetName(label, TCharsetFamily::Standard, TNameMeaning::Web);
}

TCharsetChoice ChooseCharset(std::string_view label) {
    const std::string_view trimmed = Trimmed(label);
    if (trimmed.empty() || text::EqualAsciiNoCase(trimmed, "unknown-8bit")) return {};
    if (std::optional<std::string> key = MessageCharsetKey(trimmed)) return {TCharsetChoice::TKind::Known, *key};
    return {TCharsetChoice::TKind::Unknown, {}};
}

std::size_t TakeByteOrderMark(std::string& key, std::string_view bytes) {
    if (!key.starts_with("utf-16") || bytes.size() < 2) return 0;
    if (bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        key = "utf-16le";
    } else if (bytes[0] == '\xFE' && bytes[1] == '\xFF') {
        key = "utf-16be";
    } else {
        return 0;
    }
    return 2;
}

}  // namespace wrenfold::mime
