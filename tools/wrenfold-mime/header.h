#pragma once

// header: each TEXT (or standard input) as encoded words, or with -d each
// field value decoded to UTF-8, one line each.

#include "options.h"

namespace wrenfold::mime_tool {

// The exit status, after any messages.
int RunHeader(const TOptions& options);

}  // namespace wrenfold::mime_tool
