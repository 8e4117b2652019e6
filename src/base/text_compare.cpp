/*
 * Compares texts without case, choosing the method for each pair: ASCII folding when both are pure
 * ASCII, the platform's locale comparison when either is not.
 */
#include "base/text_compare.h"

#include "platform/platform.h"
#include "text/ascii.h"

namespace wrenfold {

int CompareTextNoCase(std::string_view a, std::string_view b) {
    if (text::IsAsciiText(a) && text::IsAsciiText(b)) return text::CompareAsciiNoCase(a, b);
    return platform::CompareTextLocale(a, b);
}

bool SameTextNoCase(std::string_view a, std::string_view b) {
    if (text::IsAsciiText(a) && text::IsAsciiText(b)) return text::EqualAsciiNoCase(a, b);
    return platform::CompareTextLocale(a, b) == 0;
}

}  // namespace wrenfold
