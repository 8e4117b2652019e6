#pragma once

// The character string types to UTF-8. Kept inside the reader: each
// decoder takes the whole content at once and says where it first went
// wrong, which the charset objects, built for streams of code units, do not.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace wrenfold::asn1 {

struct TStringFault {
    std::size_t Offset;  // in the content
    std::string Message;
};

// Appends the content of a string of universal type `tag` (one of the
// types IsStringTag accepts) as UTF-8 to `out`; what cannot be decoded
// becomes U+FFFD. With `cut` a character that the end cuts in two is left
// out without a fault.
std::optional<TStringFault> DecodeString(std::uint64_t tag, std::span<const std::uint8_t> content, bool cut,
                                         std::string& out);

bool IsStringTag(std::uint64_t tag);

}  // namespace wrenfold::asn1
