#pragma once

// The `openssl` command as a peer of the tests: found on the path, run with
// exactly the given arguments in a folder, its outputs gathered.

#include <optional>
#include <string>
#include <vector>

namespace wrenfold::testing_support {

// The path of `openssl`, or nothing when the machine has none.
std::optional<std::string> OpensslProgram();

struct PeerResult {
    int Status = -1;  // -1 when it could not be started
    std::string Out;
    std::string Err;
};

// argv[0] is the program's path; standard input is empty.
PeerResult RunPeer(const std::vector<std::string>& argv, const std::string& workDir);

// Runs `openssl` with `args`, failing the test (with what it printed) when
// it does not succeed; its standard output.
std::string RunOpenssl(const std::vector<std::string>& args, const std::string& workDir);

}  // namespace wrenfold::testing_support

// In a test body: skips the test, saying why, when `openssl` is missing.
#define WRENFOLD_NEED_OPENSSL()                                                                              \
    do {                                                                                                     \
        if (!::wrenfold::testing_support::OpensslProgram())                                                  \
            GTEST_SKIP() << "openssl is not installed (scripts/setup installs it); nothing to compare with"; \
    } while (false)
