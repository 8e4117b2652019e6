#pragma once

// The probes' record: lines appended to the file that countlib writes too
// (WRENFOLD_COUNTLIB_LOG), so that one file shows the order of events.

#include <cstdio>
#include <cstdlib>

namespace wrenfold::so_probe {

inline void Record(const char* what) {
    const char* log = std::getenv("WRENFOLD_COUNTLIB_LOG");
    if (log == nullptr) return;
    if (std::FILE* f = std::fopen(log, "a")) {
        std::fprintf(f, "%s\n", what);
        std::fclose(f);
    }
}

}  // namespace wrenfold::so_probe
