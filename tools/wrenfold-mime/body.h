#pragma once

// base64, qp and q: each FILE (or standard input) streamed through one
// coder of the library to standard output, a block at a time.

#include "options.h"

namespace wrenfold::mime_tool {

// The exit status, after any messages.
int RunBody(const TOptions& options, bool inputClosed);

}  // namespace wrenfold::mime_tool
