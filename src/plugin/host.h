#pragma once

// The installer host's side of the contract.
//
// The host owns a callback record of at least 52 bytes and passes its address
// to AdvancedEntry. The module reads exactly two fields of it, by byte offset
// (not through a struct, whose padding would differ between builds):
//   offset 40: GetVariable(name) -> host-owned NUL-terminated text
//   offset 48: SetVariable(name, value); the host copies both texts
// Both use the platform's standard calling convention (WF_STDCALL). The
// module keeps the record's address, not a copy, until EntryPoint13 returns.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/callconv.h"
#include "platform/platform.h"

namespace wrenfold {

struct HostCallbacks;  // host-owned bytes

using GetVariableFn = const char*(WF_STDCALL*)(const char* name);
using SetVariableFn = void(WF_STDCALL*)(const char* name, const char* value);

inline constexpr std::size_t kGetVariableOffset = 40;
inline constexpr std::size_t kSetVariableOffset = 48;

template <typename Fn>
Fn ReadCallback(const HostCallbacks* record, std::size_t offset) {
    Fn fn;
    std::memcpy(&fn, reinterpret_cast<const unsigned char*>(record) + offset, sizeof fn);
    return fn;
}

// The exports, as a host that loads the DLL calls them.
using AdvancedEntryFn = std::int32_t(WF_STDCALL*)(const HostCallbacks* record);
using EntryPoint13Fn = std::int32_t(WF_STDCALL*)(platform::WindowHandle window);

// The last record given to AdvancedEntry; null until then.
extern const HostCallbacks* HostRecord;

}  // namespace wrenfold

extern "C" {
// Both always return 1; no failure reaches the host.
std::int32_t WF_STDCALL AdvancedEntry(const wrenfold::HostCallbacks* record);
std::int32_t WF_STDCALL EntryPoint13(wrenfold::platform::WindowHandle window);
}
