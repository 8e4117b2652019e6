#pragma once

// The converter's exit statuses, as iconv's: 1 for what was lost or could
// not be read or written, 2 for a command line it cannot follow.

namespace wrenfold::conv {

inline constexpr int kExitOk = 0;
inline constexpr int kExitInputError = 1;
inline constexpr int kExitUsage = 2;

}  // namespace wrenfold::conv
