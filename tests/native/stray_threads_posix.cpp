#include "stray_threads.h"

namespace wrenfold::testing_support {

// A Linux process may end with threads alive.
int RunWithoutStrayThreads(ProgramBody body, int argc, char** argv) { return body(argc, argv); }

}  // namespace wrenfold::testing_support
