#pragma once

// The tool's exit statuses and its one-line messages on standard error.
// Kept here, small, until the tools share theirs.

#include <cstdio>
#include <string>

namespace wrenfold::asn1tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFault = 1;  // a fault in the input, or input or output that failed
inline constexpr int kExitUsage = 2;

// One line, after what standard output holds so far.
inline void Complain(const std::string& line) {
    std::fflush(stdout);
    std::fprintf(stderr, "wrenfold-asn1: %s\n", line.c_str());
    std::fflush(stderr);
}

inline int UsageError(const std::string& problem) {
    Complain(problem + " (see wrenfold-asn1 -h)");
    return kExitUsage;
}

}  // namespace wrenfold::asn1tool
