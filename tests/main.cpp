// The test executable loads the library as the DLL would: it runs the load
// sections before the tests and the unload sections after them.
#include <gtest/gtest.h>

#include "plugin/sections.h"
#include "test_support.h"

int main(int argc, char** argv) {
    wrenfold::testing_support::SaveArguments(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    wrenfold::RunLoadSections();
    const int rc = RUN_ALL_TESTS();
    wrenfold::RunUnloadSections();
    return rc;
}
