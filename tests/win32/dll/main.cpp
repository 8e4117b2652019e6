// WinHelpA is recorded for the whole process before any test runs: a real
// help viewer under Wine would outlive the test and hold its output open.
#include <gtest/gtest.h>

#include <cstdio>

#include "help_intercept.h"
#include "stray_threads.h"

namespace {

int RunTests(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::string error;
    if (!wrenfold::host::InterceptWinHelp(error)) {
        std::fprintf(stderr, "cannot record WinHelpA: %s\n", error.c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}

}  // namespace

int main(int argc, char** argv) { return wrenfold::testing_support::RunWithoutStrayThreads(&RunTests, argc, argv); }
