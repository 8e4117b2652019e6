#pragma once

// What -l prints: each charset's key and its aliases, one charset a line.

#include "charset/standard.h"

namespace wrenfold::conv {

// The registry's keys, or with the standard family its keys, each with the
// aliases that lead to it there.
void ListCharsets(TCharsetFamily family);

}  // namespace wrenfold::conv
