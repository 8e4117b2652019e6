#pragma once

#include <cstdint>

namespace wrenfold {

// The guard of a load/unload section pair. The load work runs only when the
// count was 0 before it was lowered; the unload work only when raising it
// brings it back to 0. A counter, not a flag: an unload without a load
// leaves 1, and a later load then does nothing.
inline bool BeginLoadWork(std::int32_t& loadCount) { return loadCount-- == 0; }
inline bool BeginUnloadWork(std::int32_t& loadCount) { return ++loadCount == 0; }

}  // namespace wrenfold
