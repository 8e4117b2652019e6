// The test executable loads the library as the DLL would: it runs the load
// sections before the tests and the unload sections after them.
#include <gtest/gtest.h>

#include "plugin/sections.h"
#include "stray_threads.h"
#include "test_support.h"

namespace {

int RunTests(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wrenfold::RunLoadSections();
    const int rc = RUN_ALL_TESTS();
    wrenfold::RunUnloadSections();
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    wrenfold::testing_support::SaveArguments(argc, argv);
    return wrenfold::testing_support::RunWithoutStrayThreads(&RunTests, argc, argv);
}
