#pragma once

// The only interface to the operating system. win32.cpp makes the real
// calls; posix.cpp stands in for them with the same results.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/callconv.h"
#include "platform/handles.h"

namespace wrenfold::platform {

bool IsWindows();

// --- Files -------------------------------------------------------------
inline constexpr std::uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;
inline constexpr std::uint32_t kFileAttributeDirectory = 0x10u;
// GetFileAttributesA: the attribute bits, or kInvalidFileAttributes.
std::uint32_t FileAttributes(const std::string& path);

// --- Registry (read only) ----------------------------------------------
// RegKey and the roots: handles.h.

inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;

inline constexpr std::uint32_t kKeyQueryValue = 0x0001;
inline constexpr std::uint32_t kKeyEnumerateSubKeys = 0x0008;

// Windows error numbers, named for the stand-ins that give them too.
inline constexpr long kErrorSuccess = 0;
inline constexpr long kErrorFileNotFound = 2;
inline constexpr long kErrorInvalidHandle = 6;
inline constexpr long kErrorInvalidParameter = 87;
// ERROR_BADDB: the registry's store cannot be read.
inline constexpr long kErrorBadDb = 1009;
inline constexpr long kErrorModNotFound = 126;
inline constexpr long kErrorMoreData = 234;
inline constexpr long kErrorMessageNotFound = 317;

// RegOpenKeyExA(root, path, 0, access, key). 0 on success.
long OpenRegistryKey(RegKey root, const std::string& path, std::uint32_t access, RegKey* key);
// RegQueryValueExA(key, name, type, data, size). `data` may be null to ask
// for the type and size only; `type` may be null. ANSI bytes and sizes.
long QueryRegistryValue(RegKey key, const std::string& name, std::uint32_t* type, std::uint8_t* data,
                        std::uint32_t* size);
long CloseRegistryKey(RegKey key);

// --- System messages ---------------------------------------------------
inline constexpr std::uint32_t kFormatMessageAllocateBuffer = 0x0100;
inline constexpr std::uint32_t kFormatMessageFromSystem = 0x1000;
// FormatMessageA(flags, no source, code, language 0, buffer allocated by the
// system, no arguments). Returns the number of characters, 0 on failure
// (then *buffer is left as it was). Release the buffer with FreeMessageBuffer.
std::uint32_t FormatSystemMessage(std::uint32_t flags, std::uint32_t code, char** buffer);
void FreeMessageBuffer(char* buffer);
std::uint32_t LastError();
void SetLastError(std::uint32_t code);

// --- Dynamic libraries -------------------------------------------------
// LibHandle: handles.h.
LibHandle LoadLibraryFile(const std::string& name);
void* GetProcAddress(LibHandle handle, const std::string& name);
bool FreeLibrary(LibHandle handle);

// --- Text --------------------------------------------------------------
// Is `byte` the first byte of a double-byte character of the ANSI code page?
bool IsLeadByte(std::uint8_t byte);
// Case-insensitive comparison under the user's locale; <0, 0, >0.
int CompareTextLocale(std::string_view a, std::string_view b);

// --- Process -----------------------------------------------------------
// GetModuleFileNameA of the module that holds this code (the DLL in the
// product, the executable in tests and tools): bytes written, as the call
// returns them.
std::uint32_t OwnModuleFileName(char* buffer, std::uint32_t size);
// The process's command line split by the platform's rules, program name
// first (GetCommandLineW + CommandLineToArgvW). False when the platform
// yields no argument vector.
bool CommandLineArguments(std::vector<std::u16string>& arguments);

// Standard input and output carry bytes unchanged: no line-end
// translation (binary mode on Windows). Standard error stays as it is.
void UseBinaryStandardStreams();
// Every line written to standard output and standard error ends with LF
// alone, on Windows as elsewhere (binary mode for both): what the tools
// print reads the same on both platforms and through a pipe into another
// tool, whose input is bytes.
void UseLineFeedLineEnds();

// --- Help viewer -------------------------------------------------------
// WinHelpA(window, file, command, data).
using WindowHandle = std::uintptr_t;
bool ShowHelp(WindowHandle window, const std::string& helpFile, std::uint32_t command, std::uintptr_t data);

}  // namespace wrenfold::platform
