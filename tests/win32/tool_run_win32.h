#pragma once

// The process launch behind RunTool, for tests that need other standard
// handles than RunTool's files, or that must stop a run that does not end.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace wrenfold::testing_support {

// `program` with exactly `args` (each quoted as the C runtime splits it
// back), in `workDir`, with the given inheritable standard handles, which
// stay the caller's. While it runs, `keepGoing` (when given) is asked every
// 50 ms; false stops the run. The exit status; -1 when the program could
// not be started or was stopped.
int RunProcess(const std::string& program, const std::vector<std::string>& args, HANDLE in, HANDLE out, HANDLE err,
               const std::string& workDir, const std::function<bool()>& keepGoing = {});

}  // namespace wrenfold::testing_support
