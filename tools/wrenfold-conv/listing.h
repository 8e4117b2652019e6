#pragma once

// What -l prints: each charset's key and its aliases, one charset a line.

namespace wrenfold::conv {

void ListCharsets();

}  // namespace wrenfold::conv
