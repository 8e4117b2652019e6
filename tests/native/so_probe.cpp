// Maps the shared library at run time and records when that happens. The
// test names a copy of countlib "kernel32.dll" and puts it on the library
// path, so the load sections' kernel32 load records "attach" and the unload
// sections' release "detach".
//
// so-probe LIBRARY close   dlopen, then dlclose
// so-probe LIBRARY twice   dlopen twice, then dlclose twice
// so-probe LIBRARY exit    dlopen, then return from main
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "so_probe_log.h"

using wrenfold::so_probe::Record;

namespace {

// Runs after every exit handler, in the loader's own teardown.
__attribute__((destructor)) void AtLoaderTeardown() { Record("program teardown"); }

void* Open(const char* library) {
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) std::fprintf(stderr, "so-probe: %s\n", ::dlerror());
    return handle;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const char* mode = argv[2];
    void* handle = Open(argv[1]);
    if (handle == nullptr) return 1;
    Record("opened");
    if (std::strcmp(mode, "twice") == 0) {
        void* again = Open(argv[1]);
        if (again == nullptr) return 1;
        ::dlclose(again);
        Record("closed once");
    }
    if (std::strcmp(mode, "exit") != 0) {
        ::dlclose(handle);
        Record("closed");
    }
    Record("main returns");
    return 0;
}
