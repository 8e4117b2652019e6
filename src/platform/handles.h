#pragma once

// The handles that the installed helpers take and give (util/dll.h,
// util/registry.h): all a program needs of the platform layer, whose calls
// stay inside the library.

#include <cstdint>

namespace wrenfold::platform {

// A registry key; the roots are the Windows values.
using RegKey = std::uintptr_t;
inline constexpr RegKey kHKeyClassesRoot = 0x80000000u;
inline constexpr RegKey kHKeyCurrentUser = 0x80000001u;
inline constexpr RegKey kHKeyLocalMachine = 0x80000002u;
inline constexpr RegKey kHKeyUsers = 0x80000003u;
inline constexpr RegKey kHKeyCurrentConfig = 0x80000005u;

// A loaded library: 32 bits on the Windows build; a dlopen handle on the
// native one.
using LibHandle = std::uintptr_t;

}  // namespace wrenfold::platform
