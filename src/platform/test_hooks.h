#pragma once

// Recording stand-ins for tests. Production code never includes this file.
// Each setter takes null to restore the real call.

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace wrenfold::platform::testing {

// The lead-byte test of the ANSI code page.
using LeadBytePredicate = bool (*)(std::uint8_t byte);
void SetLeadBytePredicate(LeadBytePredicate predicate);

// The help viewer.
using HelpViewer = bool (*)(WindowHandle window, const std::string& helpFile, std::uint32_t command,
                            std::uintptr_t data);
void SetHelpViewer(HelpViewer viewer);

// The three library calls together.
struct LibraryCalls {
    LibHandle (*Load)(const std::string& name);
    void* (*GetProc)(LibHandle handle, const std::string& name);
    bool (*Free)(LibHandle handle);
};
void SetLibraryCalls(const LibraryCalls* calls);

// Asked before each registry value query (`withData`: the query reads the
// data, not only type and size); a result other than kErrorSuccess is
// returned in place of the query's, which is then not made.
using RegistryQueryFault = long (*)(const std::string& valueName, bool withData);
void SetRegistryQueryFault(RegistryQueryFault fault);
// Told of every key closed, before it is.
using RegistryCloseObserver = void (*)(RegKey key);
void SetRegistryCloseObserver(RegistryCloseObserver observer);

// GetModuleFileNameA of the module that holds this code.
using ModuleFileNameSource = std::uint32_t (*)(char* buffer, std::uint32_t size);
void SetModuleFileNameSource(ModuleFileNameSource source);

}  // namespace wrenfold::platform::testing
