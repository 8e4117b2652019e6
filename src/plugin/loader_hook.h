#pragma once

// The shared library's own load and unload, made by its hook when it is
// mapped and unmapped (so_main.cpp). A program's Finalize never undoes this
// load: one without an Initialize of its own does nothing, as with the
// static library.

namespace wrenfold::loader_hook {

// Initialize, held for the loader.
void Load();
// Lets go of the loader's hold, then Finalize.
void Unload();

}  // namespace wrenfold::loader_hook
