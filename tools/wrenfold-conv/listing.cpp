#include "listing.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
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

}  // namespace wrenfold::conv
