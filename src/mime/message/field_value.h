#pragma once

// A header field's value as text: encoded words (RFC 2047, with RFC 2231's
// language after the charset) decoded, and raw 8-bit bytes read as UTF-8
// where they are UTF-8, else in the fallback charset. Lenient as mail
// readers are: a word is decoded as far as it goes (a bad escape kept as it
// stands, base64 characters that do not belong passed over), a word in a
// charset the library lacks, or in "unknown-8bit", is read as raw bytes
// are; each such fault is reported.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenfold::mime {

struct TFieldFault {
    std::size_t At = 0;  // in the value given
    std::string Message;
};

// How raw bytes are read when they are not UTF-8.
struct TFallback {
    std::optional<std::string> Key;  // none: the charset is not known
    std::string Name;                // as faults name it
};

// `value` unfolded (no line breaks left); the result is UTF-8.
std::string DecodeFieldValue(std::string_view value, const TFallback& fallback, std::vector<TFieldFault>& faults);

// Bytes without a charset of their own (raw 8-bit, "unknown-8bit") as
// UTF-8, word by word: a word that is UTF-8 as it stands, another in the
// fallback charset.
std::string DecodeRawBytes(std::string_view bytes, const TFallback& fallback, std::size_t at,
                           std::vector<TFieldFault>& faults);

}  // namespace wrenfold::mime
