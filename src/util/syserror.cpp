#include "util/syserror.h"

#include <memory>

#include "platform/platform.h"

namespace wrenfold {

std::string SysErrorText(std::uint32_t code) {
    char* buffer = nullptr;
    const std::uint32_t length = platform::FormatSystemMessage(
        platform::kFormatMessageAllocateBuffer | platform::kFormatMessageFromSystem, code, &buffer);
    const std::unique_ptr<char, void (*)(char*)> owned(buffer, platform::FreeMessageBuffer);
    // Flags 0x1100 also fail for every message with inserts (%1): both cases
    // leave no buffer, and nothing may be read from one.
    if (length == 0 || buffer == nullptr) return "System error " + std::to_string(code);
    return std::string(buffer);
}

std::string LastErrorText() { return SysErrorText(platform::LastError()); }

}  // namespace wrenfold
