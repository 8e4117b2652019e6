#pragma once

// The values of Content-Type and Content-Disposition (RFC 2045 section 5,
// RFC 2183): a type or disposition and its parameters, with comments and
// quoted strings as RFC 5322 has them, and RFC 2231's sections, charsets
// and languages joined and decoded. Lenient where mail needs it: a value
// that is not quoted runs to the next ";" or white space (boundaries hold
// "=" often enough), and encoded words in a quoted value are decoded, as
// mail readers do.

#include <string>
#include <string_view>
#include <vector>

#include "mime/message/events.h"
#include "mime/message/field_value.h"

namespace wrenfold::mime {

struct TContentValue {
    // "type/subtype" or the disposition, lower case; empty when the value
    // holds none that can be read.
    std::string Value;
    std::vector<TParameter> Parameters;
    // The boundary parameter as written, unquoted, undecoded.
    std::string Boundary;
};

// `value` unfolded, as written after the colon; `isType` for Content-Type,
// whose value is "type/subtype". Faults at offsets in `value`.
TContentValue ParseContentValue(std::string_view value, bool isType, const TFallback& fallback,
                                std::vector<TFieldFault>& faults);

const TParameter* FindParameter(const std::vector<TParameter>& parameters, std::string_view name);

}  // namespace wrenfold::mime
