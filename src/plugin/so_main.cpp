// The shared library's entry for the platform's loader, its counterpart of
// DllMain: the load sections run when the library is mapped, the unload
// sections when it is unmapped (dlclose) or the process exits.
//
// The unload is registered with atexit rather than made a destructor
// function: handlers registered so run, at dlclose and at exit, before
// those registered earlier, which include the exit-time destructors of the
// library's state (its texts and the argument vector), whereas destructor
// functions run after every handler at exit. "Earlier" holds because this
// file is linked last (CMakeLists.txt), so that its constructor runs after
// the initialisers that register those destructors.
#include <cstdlib>

#include "plugin/loader_hook.h"

namespace {

void UnloadSections() { wrenfold::loader_hook::Unload(); }

__attribute__((constructor)) void LoadSections() {
    try {
        wrenfold::loader_hook::Load();
    } catch (...) {
        // Memory ran out: nothing is kept, and the library's look-ups find
        // nothing until a program's own Initialize succeeds.
        return;
    }
    std::atexit(UnloadSections);
}

}  // namespace
