#pragma once

namespace wrenfold {

// Returns what the statically linked C++ runtime keeps for the process's
// lifetime (its emergency exception pool), so that a host that loads and
// unloads the DLL repeatedly does not lose it each time.
void ReleaseRuntimeResources();

}  // namespace wrenfold
