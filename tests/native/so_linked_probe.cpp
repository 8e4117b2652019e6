// A program linked with the shared library that never calls Initialize:
// the library's hook has loaded it before main, and unloads it at exit,
// before the loader's own teardown. See so_probe.cpp for the record.
#include "charset/registry.h"
#include "oid/oid_names.h"
#include "so_probe_log.h"

using wrenfold::so_probe::Record;

namespace {
__attribute__((destructor)) void AtLoaderTeardown() { Record("program teardown"); }
}  // namespace

int main() {
    const bool ready = wrenfold::NewCharReader("utf-8") != nullptr && wrenfold::OidForName("rsaEncryption");
    Record(ready ? "main: library ready" : "main: library not loaded");
    return 0;
}
