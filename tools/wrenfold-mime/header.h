#pragma once

// header: each TEXT (or each line of standard input) as encoded words, or
// with -d each field of the TEXTs (or of standard input) decoded to UTF-8,
// one line each.

#include "options.h"

namespace wrenfold::mime_tool {

// The exit status, after any messages.
int RunHeader(const TOptions& options, bool inputClosed);

}  // namespace wrenfold::mime_tool
