#pragma once

// What -l prints: each charset's key and its aliases, one charset a line.

#include "charset/standard.h"

namespace wrenfold::conv {

// The registry's keys, or with the standard family its keys, each with the
// aliases that lead to it there.
void ListCharsets(TCharsetFamily family);

// What iconv -l prints: every standard key and alias, in capitals and
// sorted, one a line with "//" after it.
void ListCharsetsAsIconv();

}  // namespace wrenfold::conv
