#pragma once

// Runs one of the built tools as its own process with exactly the given
// arguments (empty ones and any bytes included), standard input from a
// file and both outputs gathered.

#include <string>
#include <vector>

namespace wrenfold::testing_support {

struct ToolResult {
    int Status = -1;  // the exit status; -1 when the tool could not be started
    std::string Out;
    std::string Err;  // with Windows' "\r\n" turned into "\n"
};

// `tool` is a name in BinDir() without extension; `workDir` becomes its
// current folder.
ToolResult RunTool(const std::string& tool, const std::vector<std::string>& args, const std::string& input,
                   const std::string& workDir);

}  // namespace wrenfold::testing_support
