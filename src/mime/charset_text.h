#pragma once

// The one place where the mail code meets the charsets: the bytes of a
// text in a charset named as a header names it, to UTF-8 and back, through
// the standard codecs or the system's.

#include <optional>
#include <string>
#include <string_view>

#include "charset/standard.h"

namespace wrenfold::mime {

// The key for a name as people write it (ISO-8859-1, latin1, iso_8859-1
// alike); none when the family has no charset of that name.
std::optional<std::string> CharsetFor(std::string_view name, TCharsetFamily family);

// `bytes` in the charset `key` as UTF-8; none, with the reason in `why`,
// when they are no text there.
std::optional<std::string> CharsetToUtf8(const std::string& key, std::string_view bytes, TCharsetFamily family,
                                         std::string& why);

// As CharsetToUtf8, where a byte order mark at the start of a text in a
// standard UTF-16 form says its order (TakeByteOrderMark).
std::optional<std::string> MarkedTextToUtf8(const std::string& key, std::string_view bytes, TCharsetFamily family,
                                            std::string& why);

// One character, given as UTF-8, in the charset `key`; none when the
// charset has no way to write it.
std::optional<std::string> Utf8ToCharset(const std::string& key, std::string_view character, TCharsetFamily family);

}  // namespace wrenfold::mime
