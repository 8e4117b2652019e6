#pragma once

// What a shell command writes to its standard output, for the tests that
// ask a peer program (Python, node) on this machine.

#include <cstdio>
#include <string>

namespace wrenfold::testing_support {

// Empty where the command cannot be started or writes nothing.
inline std::string ShellOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

}  // namespace wrenfold::testing_support
