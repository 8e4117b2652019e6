#pragma once

// The converter's lines on standard error go through the tools' one
// writer (messages.h); what is the converter's own about them is here.

#include <string>

#include "exit_status.h"
#include "messages.h"

namespace wrenfold::conv {

using tools::Complain;
using tools::FlushMessages;
using tools::Report;
using tools::StandardOutputStatus;
using tools::TOutputBeforeMessages;
using tools::UsageError;

using tools::kExitFailed;
using tools::kExitOk;
using tools::kExitUsage;

// A registry key as -l lists it and messages name it: the empty key as a
// shell takes it.
std::string KeyAsShown(const std::string& key);

}  // namespace wrenfold::conv
