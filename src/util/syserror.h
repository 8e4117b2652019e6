#pragma once

#include <cstdint>
#include <string>

namespace wrenfold {

// The system's message for `code`, with its line break at the end. When the
// system has none (or cannot format it), "System error N".
std::string SysErrorText(std::uint32_t code);
// SysErrorText of the calling thread's last error code.
std::string LastErrorText();

}  // namespace wrenfold
