#pragma once

// The system's own side of the calls that tests may replace (test_hooks.h):
// win32.cpp and posix.cpp define these, hooks.cpp puts the seam's public
// functions in front of them.

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace wrenfold::platform::os {

LibHandle LoadLibraryFile(const std::string& name);
void* GetProcAddress(LibHandle handle, const std::string& name);
bool FreeLibrary(LibHandle handle);
long QueryRegistryValue(RegKey key, const std::string& name, std::uint32_t* type, std::uint8_t* data,
                        std::uint32_t* size);
long CloseRegistryKey(RegKey key);
bool IsLeadByte(std::uint8_t byte);
std::uint32_t OwnModuleFileName(char* buffer, std::uint32_t size);
bool ShowHelp(WindowHandle window, const std::string& helpFile, std::uint32_t command, std::uintptr_t data);

}  // namespace wrenfold::platform::os
