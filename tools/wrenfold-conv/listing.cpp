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

void ListCharsets() {
    const TStringList* keys = CharReaders;
    if (keys == nullptr) return;
    for (std::int32_t i = 0; i < keys->Count(); ++i) {
        const std::string& key = keys->Strings(i);
        std::string line = KeyAsShown(key);
        const std::vector<std::string> aliases = AliasesOf(key);
        for (std::size_t a = 0; a < aliases.size(); ++a) {
            if (a == 0)
                line.resize(std::max<std::size_t>(line.size() + 2, 14), ' ');
            else
                line += ' ';
            line += aliases[a];
        }
        std::printf("%s\n", line.c_str());
    }
}

}  // namespace wrenfold::conv
