#pragma once

// wrenfold-iconv's command line: glibc's iconv(1) options, as its scripts
// write them.

#include "options.h"

namespace wrenfold::conv {

// What --help and --usage print.
extern const char* const kIconvHelp;
extern const char* const kIconvUsage;

// iconv's status for a command line it cannot follow.
inline constexpr int kIconvExitUsage = 64;

// 0 when the options are usable; otherwise the exit status, after the
// message. --help, --usage and --version end the parsing where they stand,
// as iconv's do.
int ParseIconvOptions(int argc, char** argv, TOptions& options);

}  // namespace wrenfold::conv
