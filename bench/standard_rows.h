#pragma once

// The standard charsets' rows of wrenfold-bench ("standard/..."): the same
// conversions and inputs as the system's rows, through the bulk path with
// the standard family, beside the iconv and ICU rows of the same run.

#include <cstddef>
#include <string>

namespace wrenfold::bench {

void RegisterStandardRows(std::size_t inputSize);

// The standard objects, one code unit at a time, as the bulk path must
// convert; false where they refuse the input.
bool ViaStandardObjects(const std::string& from, const std::string& to, const std::string& input, std::string& output);

}  // namespace wrenfold::bench
