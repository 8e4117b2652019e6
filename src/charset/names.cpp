#include "charset/names.h"

#include <algorithm>
#include <cstdint>

#include "base/exception.h"
#include "charset/registry.h"

namespace wrenfold {

namespace {

// The names of the IANA character-sets registry for each charset, after the
// short ones this tool has always known, one alias a line in the order -l
// shows them. A name that folds to its key (ISO_8859-2) is matched already
// and not listed. Left out: the registry's names that no other program on a
// system is known to take (csUTF8, csUTF7, csUTF16LE, cswindows1250,
// csISO885913 to csISO885916), and those of ISO-8859-11, which the registry
// does not hold.
// clang-format off
constexpr TCharsetAlias kAliases[] = {
    {"ascii", "us-ascii"},
    {"ANSI_X3.4-1968", "us-ascii"},
    {"ANSI_X3.4-1986", "us-ascii"},
    {"ISO_646.irv:1991", "us-ascii"},
    {"ISO646-US", "us-ascii"},
    {"iso-ir-6", "us-ascii"},
    {"us", "us-ascii"},
    {"IBM367", "us-ascii"},
    {"cp367", "us-ascii"},
    {"csASCII", "us-ascii"},
    {"646", "us-ascii"},
    {"latin1", "iso-8859-1"},
    {"l1", "iso-8859-1"},
    {"ISO_8859-1:1987", "iso-8859-1"},
    {"iso-ir-100", "iso-8859-1"},
    {"IBM819", "iso-8859-1"},
    {"CP819", "iso-8859-1"},
    {"csISOLatin1", "iso-8859-1"},
    {"latin2", "iso-8859-2"},
    {"l2", "iso-8859-2"},
    {"ISO_8859-2:1987", "iso-8859-2"},
    {"iso-ir-101", "iso-8859-2"},
    {"csISOLatin2", "iso-8859-2"},
    {"latin3", "iso-8859-3"},
    {"l3", "iso-8859-3"},
    {"ISO_8859-3:1988", "iso-8859-3"},
    {"iso-ir-109", "iso-8859-3"},
    {"csISOLatin3", "iso-8859-3"},
    {"latin4", "iso-8859-4"},
    {"l4", "iso-8859-4"},
    {"ISO_8859-4:1988", "iso-8859-4"},
    {"iso-ir-110", "iso-8859-4"},
    {"csISOLatin4", "iso-8859-4"},
    {"cyrillic", "iso-8859-5"},
    {"ISO_8859-5:1988", "iso-8859-5"},
    {"iso-ir-144", "iso-8859-5"},
    {"csISOLatinCyrillic", "iso-8859-5"},
    {"arabic", "iso-8859-6"},
    {"ISO_8859-6:1987", "iso-8859-6"},
    {"iso-ir-127", "iso-8859-6"},
    {"ECMA-114", "iso-8859-6"},
    {"ASMO-708", "iso-8859-6"},
    {"csISOLatinArabic", "iso-8859-6"},
    {"greek", "iso-8859-7"},
    {"greek8", "iso-8859-7"},
    {"ISO_8859-7:1987", "iso-8859-7"},
    {"iso-ir-126", "iso-8859-7"},
    {"ELOT_928", "iso-8859-7"},
    {"ECMA-118", "iso-8859-7"},
    {"csISOLatinGreek", "iso-8859-7"},
    {"hebrew", "iso-8859-8"},
    {"ISO_8859-8:1988", "iso-8859-8"},
    {"iso-ir-138", "iso-8859-8"},
    {"csISOLatinHebrew", "iso-8859-8"},
    {"latin5", "iso-8859-9"},
    {"l5", "iso-8859-9"},
    {"ISO_8859-9:1989", "iso-8859-9"},
    {"iso-ir-148", "iso-8859-9"},
    {"csISOLatin5", "iso-8859-9"},
    {"latin6", "iso-8859-10"},
    {"l6", "iso-8859-10"},
    {"ISO_8859-10:1992", "iso-8859-10"},
    {"iso-ir-157", "iso-8859-10"},
    {"csISOLatin6", "iso-8859-10"},
    {"latin7", "iso-8859-13"},
    {"l7", "iso-8859-13"},
    {"latin8", "iso-8859-14"},
    {"l8", "iso-8859-14"},
    {"ISO_8859-14:1998", "iso-8859-14"},
    {"iso-ir-199", "iso-8859-14"},
    {"iso-celtic", "iso-8859-14"},
    {"latin9", "iso-8859-15"},
    {"latin10", "iso-8859-16"},
    {"l10", "iso-8859-16"},
    {"ISO_8859-16:2001", "iso-8859-16"},
    {"iso-ir-226", "iso-8859-16"},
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

std::vector<std::string> AliasesOf(std::string_view key, TCharsetFamily family) {
    std::vector<std::string> aliases = AliasesOf(key);
    if (family == TCharsetFamily::Standard) {
        std::erase_if(aliases,
                      [&](const std::string& alias) { return ResolveCharsetName(alias, family) != std::string(key); });
    }
    return aliases;
}

}  // namespace wrenfold
