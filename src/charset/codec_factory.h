#pragma once

// What a registration list's row names for a codec that a factory makes: a
// codec beside its factory, the row says which.

#include <memory>
#include <string_view>

#include "charset/charrw.h"

namespace wrenfold {

// A working reader or writer, which the caller owns, with no stream, for the
// key of the row that names the factory.
struct TCodecFactory {
    std::unique_ptr<TCharReader> (*Reader)(std::string_view key);
    std::unique_ptr<TCharWriter> (*Writer)(std::string_view key);
};

}  // namespace wrenfold
