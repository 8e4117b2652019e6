#pragma once

namespace wrenfold {

// Returns what the statically linked C++ runtime keeps for the process's
// lifetime (its emergency exception pool, about 19 KB), so that a host that
// loads and unloads the DLL repeatedly does not lose it each time. Called
// last, when nothing can throw any more.
void ReleaseRuntimeResources();

}  // namespace wrenfold
