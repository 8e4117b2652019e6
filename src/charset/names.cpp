#include "charset/names.h"

#include <algorithm>
#include <cstdint>

#include "charset/registry.h"

namespace wrenfold {

namespace {

// One alias a line.
// clang-format off
constexpr TCharsetAlias kAliases[] = {
    {"ascii", "us-ascii"},
    {"latin1", "iso-8859-1"},
    {"latin2", "iso-8859-2"},
    {"latin3", "iso-8859-3"},
    {"latin4", "iso-8859-4"},
    {"latin5", "iso-8859-9"},
    {"latin6", "iso-8859-10"},
    {"latin7", "iso-8859-13"},
    {"latin8", "iso-8859-14"},
    {"latin9", "iso-8859-15"},
    {"latin10", "iso-8859-16"},
    {"cp1250", "cp-1250"},
    {"windows1250", "windows-1250"},
    {"utf8", "utf-8"},
    {"utf-16le", "widestring"},
};
// clang-format on

bool Registered(const std::string& key) { return NewCharReader(key) != nullptr && NewCharWriter(key) != nullptr; }

}  // namespace

std::span<const TCharsetAlias> CharsetAliases() { return kAliases; }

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
    if (std::string key = CharsetKey(name); Registered(key)) return key;
    const std::string folded = FoldCharsetName(name);
    if (folded.empty() || CharReaders == nullptr) return std::nullopt;
    for (std::int32_t i = 0; i < CharReaders->Count(); ++i) {
        const std::string& key = CharReaders->Strings(i);
        if (FoldCharsetName(key) == folded && Registered(key)) return key;
    }
    for (const TCharsetAlias& alias : kAliases) {
        if (FoldCharsetName(alias.Alias) == folded && Registered(alias.Key)) return std::string(alias.Key);
    }
    return std::nullopt;
}

std::optional<std::string> ResolveCharsetName(std::string_view name, TCharsetFamily family) {
    if (family == TCharsetFamily::System) return ResolveCharsetName(name);
    const std::span<const std::string_view> keys = StandardCharsetKeys();
    auto known = [&](std::string_view key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
    if (std::string key = CharsetKey(name); known(key)) return key;
    const std::string folded = FoldCharsetName(name);
    if (folded.empty()) return std::nullopt;
    for (const std::string_view key : keys) {
        if (FoldCharsetName(key) == folded) return std::string(key);
    }
    for (const TCharsetAlias& alias : kAliases) {
        if (FoldCharsetName(alias.Alias) == folded && known(alias.Key)) return std::string(alias.Key);
    }
    return std::nullopt;
}

std::vector<std::string> AliasesOf(std::string_view key) {
    std::vector<std::string> aliases;
    for (const TCharsetAlias& alias : kAliases) {
        if (key == alias.Key) aliases.emplace_back(alias.Alias);
    }
    return aliases;
}

}  // namespace wrenfold
