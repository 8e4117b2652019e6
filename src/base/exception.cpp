/*
 * Builds error texts by cutting a pattern around its placeholder, and throws the index error that
 * the list classes share.
 */
#include "base/exception.h"

namespace wrenfold {

std::string SubstituteArg(std::string_view pattern, std::string_view arg) {
    std::string result;
    const auto at = pattern.find("%s");
    // Without a "%s" the argument is dropped.
    if (at == std::string_view::npos) {
        return std::string(pattern);
    }
    result.reserve(pattern.size() + arg.size());
    result.append(pattern.substr(0, at));
    result.append(arg);
    result.append(pattern.substr(at + 2));
    return result;
}

void RaiseListIndexError(std::int32_t index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace wrenfold
