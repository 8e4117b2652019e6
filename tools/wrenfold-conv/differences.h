#pragma once

// wrenfold-conv --differences: each input read by the system's codec and by
// the standard one side by side, and every stretch of bytes that the two
// read differently reported.

#include "options.h"

namespace wrenfold::conv {

// The exit status: 0 when every input reads the same both ways, 1 when one
// does not or cannot be read, 2 for an unknown charset.
int RunDifferences(TOptions& options);

}  // namespace wrenfold::conv
