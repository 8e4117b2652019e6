#pragma once

// A run of one of the built tools as a case of a table: its arguments and
// standard input, and the status, standard output and standard error it
// must give; a mismatch names the case and shows its input in hex.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "tool_run.h"

namespace wrenfold::testing_support {

struct ToolCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Input;
    int Status;
    std::string Out;
    std::string Err;
};

inline void ExpectToolCase(const std::string& tool, const ToolCase& c, const std::string& workDir) {
    SCOPED_TRACE(std::string(c.Name) + " input " + Hex(c.Input));
    const ToolResult result = RunTool(tool, c.Args, c.Input, workDir);
    EXPECT_EQ(result.Status, c.Status);
    EXPECT_EQ(Hex(result.Out), Hex(c.Out)) << result.Out;
    EXPECT_EQ(result.Err, c.Err);
}

}  // namespace wrenfold::testing_support
