// A program linked with the shared library that never calls Initialize:
// the library's hook has loaded it before main, and unloads it at exit,
// before the loader's own teardown. See so_probe.cpp for the record.
#include <cstring>

#include "charset/registry.h"
#include "oid/oid_names.h"
#include "plugin/library.h"
#include "so_probe_log.h"

using wrenfold::so_probe::Record;

namespace {
__attribute__((destructor)) void AtLoaderTeardown() { Record("program teardown"); }
}  // namespace

// With "finalize" it first makes a Finalize of its own without an
// Initialize: the library's own load must stay in place.
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "finalize") == 0) wrenfold::Finalize();
    const bool ready = wrenfold::NewCharReader("utf-8") != nullptr && wrenfold::OidForName("rsaEncryption");
    Record(ready ? "main: library ready" : "main: library not loaded");
    return 0;
}
