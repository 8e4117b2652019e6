#include "listing.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "charset/names.h"
#include "charset/registry.h"
#include "report.h"

namespace wrenfold::conv {

namespace {

void ListOne(const std::string& key, TCharsetFamily family) {
    std::string line = KeyAsShown(key);
    const std::vector<std::string> aliases = AliasesOf(key, family);
    for (std::size_t a = 0; a < aliases.size(); ++a) {
        if (a == 0)
            line.resize(std::max<std::size_t>(line.size() + 2, 14), ' ');
        else
            line += ' ';
        line += aliases[a];
    }
    std::printf("%s\n", line.c_str());
}

}  // namespace

void ListCharsets(TCharsetFamily family) {
    if (family == TCharsetFamily::Standard) {
        for (const std::string_view key : StandardCharsetKeys()) ListOne(std::string(key), family);
        return;
    }
    const TStringList* keys = CharReaders;
    if (keys == nullptr) return;
    for (std::int32_t i = 0; i < keys->Count(); ++i) ListOne(keys->Strings(i), family);
}

void ListCharsetsAsIconv() {
    std::set<std::string> names;
    auto add = [&](std::string name) {
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The registry's empty key is no name to iconv.
        if (!name.empty()) names.insert(name);
    };
    for (const std::string_view key : StandardCharsetKeys()) {
        add(std::string(key));
        for (const std::string& alias : AliasesOf(key, TCharsetFamily::Standard)) add(alias);
    }
    for (const std::string& name : names) std::printf("%s//\n", name.c_str());
}

}  // namespace wrenfold::conv
