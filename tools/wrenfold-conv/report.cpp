#include "report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "exit_status.h"
#include "platform/files.h"

namespace wrenfold::conv {

void Complain(const std::string& line) {
    std::fflush(stdout);
    std::fprintf(stderr, "wrenfold-conv: %s\n", line.c_str());
    std::fflush(stderr);
}

int UsageError(const std::string& problem) {
    Complain(problem + " (see wrenfold-conv -h)");
    return kExitUsage;
}

std::string KeyAsShown(const std::string& key) { return key.empty() ? "''" : key; }

int StandardOutputStatus() {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return kExitOk;
    const int error = errno;
    // A reader that has gone (`-l | head`) wanted no more, and is not told so.
    if (!platform::ReaderHasGone(error)) {
        Complain(std::string("standard output: cannot write: ") + std::strerror(error));
    }
    return kExitInputError;
}

}  // namespace wrenfold::conv
