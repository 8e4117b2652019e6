# Checks the layering from the sources: each layer of src/ includes only the
# layers below it, and only the platform layer and the DLL's own files know
# which platform they are built for (#if and <windows.h>).
# Run as: cmake -DSOURCE_DIR=<project> -P tests/layering.cmake
cmake_minimum_required(VERSION 3.25)

# Which other layers each layer may include.
set(allowed_text "")
# The processor probe and the kernels' width wrappers: below everything
# that has kernels.
set(allowed_cpu "")
set(allowed_platform "text")
set(allowed_base "platform;text")
set(allowed_util "base;platform;text")
set(allowed_encoding "base;platform;text")
set(allowed_charset "encoding;util;base;platform;text;cpu")
set(allowed_mime "charset;encoding;util;base;platform;text;cpu")
set(allowed_oid "mime;charset;encoding;util;base;platform;text;cpu")
set(allowed_asn1 "oid;mime;charset;encoding;util;base;platform;text;cpu")
set(allowed_plugin "charset;encoding;oid;util;base;platform;text;cpu")
# mime and asn1 are left out of plugin's list: the DLL has no use for them.
set(layers text cpu platform base util encoding charset mime oid asn1 plugin)
# The DLL's own files: its entry and what makes repeated loads safe.
set(dll_files src/plugin/dllmain.cpp src/plugin/dll_runtime.cpp)

set(failures "")
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
foreach(source ${sources})
  string(REGEX MATCH "^src/([^/]+)/" _ "${source}")
  set(layer "${CMAKE_MATCH_1}")
  if(NOT layer IN_LIST layers)
    string(APPEND failures "${source}: not in a known layer\n")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" lines)
  set(line_number 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/")
      set(target "${CMAKE_MATCH_1}")
      if(NOT target STREQUAL layer AND NOT target IN_LIST allowed_${layer})
        string(APPEND failures "${source}:${line_number}: ${layer} includes ${target}\n")
      endif()
    endif()
    if(NOT layer STREQUAL "platform" AND NOT source IN_LIST dll_files)
      if(line MATCHES "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif)([ \t(]|$)")
        string(APPEND failures "${source}:${line_number}: a platform test outside the platform layer\n")
      endif()
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(windows|shellapi|winbase|winuser)\\.h>")
        string(APPEND failures "${source}:${line_number}: a Windows header outside the platform layer\n")
      endif()
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "layering:\n${failures}")
endif()
list(LENGTH sources count)
message(STATUS "layering: ${count} files keep to their layers")
