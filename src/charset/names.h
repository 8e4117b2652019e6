#pragma once

// Charset names as people write them, for the tools and the charsets that
// take names from outside: the registry's own look-up (NewCharReader)
// takes a key with only A-Z lowered; these also compare names without case
// and without '-', '_' and spaces, as ICU compares charset names, and know
// a table of aliases.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "charset/standard.h"

namespace wrenfold {

struct TCharsetAlias {
    const char* Alias;
    const char* Key;
};

// The documented aliases, in the order -l shows them.
std::span<const TCharsetAlias> CharsetAliases();

// ASCII letters lowered, '-', '_' and spaces dropped.
std::string FoldCharsetName(std::string_view name);

// The registry key that a name stands for: the name's own key when the
// registry holds it (so the empty name is the empty key), otherwise the
// key or alias that folds to the same text. A name that folds to nothing
// ("-", " ") stands for no charset. Before Initialize it raises
// wrenfold::Exception, saying so.
std::optional<std::string> ResolveCharsetName(std::string_view name);
// The same over the family's keys: the standard family also knows
// "utf-16", "utf-16le" and "utf-16be" by their own names.
std::optional<std::string> ResolveCharsetName(std::string_view name, TCharsetFamily family);

// The aliases that stand for `key`, in table order.
std::vector<std::string> AliasesOf(std::string_view key);
// The same among the family's names: each one leads to `key` there.
std::vector<std::string> AliasesOf(std::string_view key, TCharsetFamily family);

}  // namespace wrenfold
