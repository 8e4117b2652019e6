# Cross build for 32-bit Windows with mingw-w64; tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# The thread model of the compilers. posix (winpthreads, linked in
# statically) is the default: GoogleTest needs std::mutex, which the win32
# variant of GCC 12 lacks. The DLL is built in a tree of its own with win32
# (see CMakeLists.txt): winpthreads takes a TLS index, and a record and two
# handles for each thread that touches it, and returns none of them when the
# DLL is unloaded.
set(WRENFOLD_MINGW_THREADS posix CACHE STRING "Thread model of the mingw-w64 compilers: posix or win32")
set_property(CACHE WRENFOLD_MINGW_THREADS PROPERTY STRINGS posix win32)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WRENFOLD_MINGW_THREADS)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-${WRENFOLD_MINGW_THREADS})
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-${WRENFOLD_MINGW_THREADS})
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Everything links statically, so the binaries import Windows system DLLs only.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The project's own prefix (WRENFOLD_WINEPREFIX, never an inherited
# WINEPREFIX), booted by the script before the first program of its server.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
