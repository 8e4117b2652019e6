#include "plugin/runtime_release.h"

namespace __gnu_cxx {
// libstdc++'s hook for memory checkers: frees the emergency exception pool.
void __freeres() noexcept;
}  // namespace __gnu_cxx

namespace wrenfold {

void ReleaseRuntimeResources() {
    __gnu_cxx::__freeres();
}

}  // namespace wrenfold
