#pragma once

// Charset names as people write them, for the tools and the charsets that
// take names from outside: the registry's own look-up (NewCharReader)
// takes a key with only A-Z lowered; these also compare names without case
// and without '-', '_' and spaces, as ICU compares charset names, and know
// a table of aliases.

#include <cstdint>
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

// The documented aliases of the registry's keys, in the order of the
// registration list; a key's own in the order -l shows them.
std::span<const TCharsetAlias> CharsetAliases();

// Which meaning a name has where iconv's and IANA's differs from the WHATWG
// Encoding Standard's ("latin1" is ISO-8859-1 to iconv, windows-1252 to the
// Standard; "utf-16" is UTF-16 with its mark, or UTF-16LE).
enum class TNameMeaning : std::uint8_t {
    Iana,  // iconv's and IANA's: the key, then the aliases
    Web,   // a label of the Standard names the charset that lists it; any other name as Iana
};

// ASCII letters lowered, '-', '_' and spaces dropped.
std::string FoldCharsetName(std::string_view name);

// The registry key that a name stands for: the name's own key when the
// registry holds it (so the empty name is the empty key), otherwise the
// key or alias that folds to the same text. A name that folds to nothing
// ("-", " ") stands for no charset. Before Initialize it raises
// wrenfold::Exception, saying so.
std::optional<std::string> ResolveCharsetName(std::string_view name);
// The same over the family's keys: the standard family also knows
// "utf-16", "utf-16le" and "utf-16be" by their own names. A label is
// matched as the Standard matches it: ASCII white space around it dropped,
// A-Z lowered, and otherwise exactly.
std::optional<std::string> ResolveCharsetName(std::string_view name, TCharsetFamily family,
                                              TNameMeaning meaning = TNameMeaning::Iana);

// The aliases that stand for `key` in the family, in the list's order; the
// registry's by default.
std::vector<std::string> AliasesOf(std::string_view key, TCharsetFamily family = TCharsetFamily::System);
// The labels of the WHATWG Encoding Standard that stand for a standard key.
std::vector<std::string> WebLabelsOf(std::string_view key);
// The label to write in mail for what the family's writer of `key` writes;
// std::nullopt for a key the family does not have.
std::optional<std::string> MimeNameOf(std::string_view key, TCharsetFamily family);

}  // namespace wrenfold
