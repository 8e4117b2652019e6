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
    // "utf-16" and "utf-32" in mail are read as RFC 2781 has it, a mark
    // deciding the order (the Standard's label "utf-16" would leave the mark
    // in the text as U+FEFF).
    std::optional<std::string> key = ResolveCharsetName(label, TCharsetFamily::Standard);
    if (key == "utf-16" || key == "utf-32") return key;
    // Otherwise as mail readers take them: by the WHATWG Encoding Standard's
    // labels ("iso-8859-1" is windows-1252), then by iconv's names.
    return ResolveCharsetName(label, TCharsetFamily::Standard, TNameMeaning::Web);
}

TCharsetChoice ChooseCharset(std::string_view label) {
    const std::string_view trimmed = Trimmed(label);
    if (trimmed.empty() || text::EqualAsciiNoCase(trimmed, "unknown-8bit")) return {};
    if (std::optional<std::string> key = MessageCharsetKey(trimmed)) return {TCharsetChoice::TKind::Known, *key};
    return {TCharsetChoice::TKind::Unknown, {}};
}

}  // namespace wrenfold::mime
