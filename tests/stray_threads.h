#pragma once

// How a test executable runs its tests and ends.

namespace wrenfold::testing_support {

using ProgramBody = int (*)(int argc, char** argv);

// Returns body's result. Wine sometimes crashes a process that ends while
// another of its threads is still alive, after all its work is done, and
// GoogleTest on MinGW keeps such a thread (the watcher of its thread-local
// registry) for every thread that has used an assertion. So on Windows body
// runs on a thread of its own, and its result is returned only once every
// thread begun since has ended; a thread still alive after 30 s fails the run
// with a message. Natively body runs on the calling thread.
int RunWithoutStrayThreads(ProgramBody body, int argc, char** argv);

}  // namespace wrenfold::testing_support
