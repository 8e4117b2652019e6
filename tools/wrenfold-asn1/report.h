#pragma once

// The tool's exit statuses and its one-line messages: the tools' own
// (exit_status.h, messages.h), under the names this tool uses.

#include "exit_status.h"
#include "messages.h"

namespace wrenfold::asn1tool {

using tools::Complain;
using tools::kExitOk;
using tools::kExitUsage;
using tools::UsageError;
// A fault in the input, or input or output that failed.
inline constexpr int kExitFault = tools::kExitFailed;

}  // namespace wrenfold::asn1tool
