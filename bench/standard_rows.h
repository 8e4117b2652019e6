#pragma once

// The standard charsets' rows of wrenfold-bench ("standard/..."): the same
// conversions and inputs as the system's rows, through the bulk path with
// the standard family, beside the iconv and ICU rows of the same run.

#include <cstddef>

namespace wrenfold::bench {

void RegisterStandardRows(std::size_t inputSize);

}  // namespace wrenfold::bench
