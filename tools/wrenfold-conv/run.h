#pragma once

// A conversion run: the charsets looked up, the output opened, every input
// converted into it in turn, and the output finished.

#include "options.h"

namespace wrenfold::conv {

// The exit status, after any messages.
int RunConversion(TOptions& options);

}  // namespace wrenfold::conv
