#include "charset/names.h"

#include <algorithm>
#include <cstdint>

#include "base/exception.h"
#include "charset/charsets.h"
#include "charset/registry.h"

namespace wrenfold {

namespace {

// The aliases come from the registration lists (charsets.toml of each
// family): IANA's names for each charset, and the short ones this tool has
// always known. A name that folds to its key (ISO_8859-2) is matched already
// and not listed.

bool Registered(const std::string& key) { return NewCharReader(key) != nullptr && NewCharWriter(key) != nullptr; }

std::span<const TCharsetRow> RowsOf(TCharsetFamily family) {
    return family == TCharsetFamily::System ? SystemCharsets() : StandardCharsets();
}

// The label as the Standard compares it: ASCII white space around it
// dropped, A-Z lowered.
std::string WebLabelOf(std::string_view name) {
    constexpr std::string_view kSpace = "\t\n\f\r ";
    const std::size_t first = name.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return CharsetKey(name.substr(first, name.find_last_not_of(kSpace) - first + 1));
}

std::optional<std::string> WebMeaningOf(std::string_view name, TCharsetFamily family) {
    const std::string label = WebLabelOf(name);
    for (const TCharsetRow& row : RowsOf(family)) {
        if (std::find(row.WebLabels.begin(), row.WebLabels.end(), label) != row.WebLabels.end()) {
            return std::string(row.Key);
        }
    }
    return std::nullopt;
}

std::optional<std::string> ResolveStandardName(std::string_view name) {
    const std::span<const std::string_view> keys = StandardCharsetKeys();
    if (std::string key = CharsetKey(name); std::binary_search(keys.begin(), keys.end(), key)) return key;
    const std::string folded = FoldCharsetName(name);
    if (folded.empty()) return std::nullopt;
    for (const std::string_view key : keys) {
        if (FoldCharsetName(key) == folded) return std::string(key);
    }
    for (const TCharsetRow& row : StandardCharsets()) {
        for (const TCharsetAlias& alias : row.Aliases) {
            if (FoldCharsetName(alias.Alias) == folded) return std::string(alias.Key);
        }
    }
    return std::nullopt;
}

}  // namespace

std::string FoldCharsetName(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    for (const char c : name) {
        if (c == '-' || c == '_' || c == ' ') continue;
        folded.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return folded;
}

std::optional<std::string> ResolveCharsetName(std::string_view name) {
    // Without the registry every name would look unknown.
    if (CharReaders == nullptr) {
        throw Exception(
            "wrenfold::ResolveCharsetName: the library is not initialized; call wrenfold::Initialize() first");
    }
    if (std::string key = CharsetKey(name); Registered(key)) return key;
    const std::string folded = FoldCharsetName(name);
    if (folded.empty()) return std::nullopt;
    for (std::int32_t i = 0; i < CharReaders->Count(); ++i) {
        const std::string& key = CharReaders->Strings(i);
        if (FoldCharsetName(key) == folded && Registered(key)) return key;
    }
    for (const TCharsetAlias& alias : CharsetAliases()) {
        if (FoldCharsetName(alias.Alias) == folded && Registered(alias.Key)) return std::string(alias.Key);
    }
    return std::nullopt;
}

std::optional<std::string> ResolveCharsetName(std::string_view name, TCharsetFamily family, TNameMeaning meaning) {
    if (meaning == TNameMeaning::Web) {
        if (std::optional<std::string> key = WebMeaningOf(name, family)) return key;
    }
    return family == TCharsetFamily::System ? ResolveCharsetName(name) : ResolveStandardName(name);
}

std::vector<std::string> AliasesOf(std::string_view key, TCharsetFamily family) {
    std::vector<std::string> aliases;
    for (const TCharsetRow& row : RowsOf(family)) {
        if (row.Key != key) continue;
        for (const TCharsetAlias& alias : row.Aliases) aliases.emplace_back(alias.Alias);
    }
    return aliases;
}

std::vector<std::string> WebLabelsOf(std::string_view key) {
    std::vector<std::string> labels;
    for (const TCharsetRow& row : StandardCharsets()) {
        if (row.Key == key) labels.assign(row.WebLabels.begin(), row.WebLabels.end());
    }
    return labels;
}

std::optional<std::string> MimeNameOf(std::string_view key, TCharsetFamily family) {
    // The last row of a key is the one that the registration sequence keeps.
    std::optional<std::string> mime;
    for (const TCharsetRow& row : RowsOf(family)) {
        if (row.Key == key) mime = row.Mime;
    }
    return mime;
}

}  // namespace wrenfold
