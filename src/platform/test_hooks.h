#pragma once

// Recording stand-ins for tests. Production code never includes this file.

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace wrenfold::platform::testing {

// Replaces the lead-byte test of the ANSI code page; null restores it.
using LeadBytePredicate = bool (*)(std::uint8_t byte);
void SetLeadBytePredicate(LeadBytePredicate predicate);

// Replaces the help viewer; null restores the real one.
using HelpViewer = bool (*)(WindowHandle window, const std::string& helpFile,
                            std::uint32_t command, std::uintptr_t data);
void SetHelpViewer(HelpViewer viewer);

}  // namespace wrenfold::platform::testing
