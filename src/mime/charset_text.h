#pragma once

// The one place where the mail code meets the charsets: the bytes of a
// text in a charset named as a header names it, to UTF-8 and back.

#include <optional>
#include <string>
#include <string_view>

namespace wrenfold::mime {

// The registry's key for `name` (ISO-8859-1 and iso-8859-1 alike); none
// when the charset is not registered for both reading and writing.
std::optional<std::string> CharsetFor(std::string_view name);

// `bytes` in the charset `key` as UTF-8; none, with the reason in `why`,
// when a byte has no character there (or a UTF-16 half no partner).
std::optional<std::string> CharsetToUtf8(const std::string& key, std::string_view bytes, std::string& why);

// One character, given as UTF-8, in the charset `key`; none when the
// charset has no way to write it.
std::optional<std::string> Utf8ToCharset(const std::string& key, std::string_view character);

}  // namespace wrenfold::mime
