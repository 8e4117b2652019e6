#pragma once

// The tools' exit statuses, as iconv's: 1 for what was lost, not found or
// could not be read or written, 2 for a command line they cannot follow.

namespace wrenfold::tools {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

}  // namespace wrenfold::tools
