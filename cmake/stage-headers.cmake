# Copies the public headers to <OUTPUT_DIR>/wrenfold/<layer>/..., their
# includes of the project's own headers written as "wrenfold/<layer>/...",
# so that the installed headers need only <prefix>/include on the path and
# cannot pick up a program's own "util/..." or "base/...". A public header
# that includes a header which is not public fails the build: the install
# would be incomplete.
# Run as: cmake -DSOURCE_DIR=src -DOUTPUT_DIR=... -DHEADERS=a.h|b.h -DLAYERS=a|b -P stage-headers.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" headers "${HEADERS}")
set(layer_pattern "${LAYERS}")
set(failures "")
foreach(header IN LISTS headers)
  file(READ "${SOURCE_DIR}/${header}" text)
  string(REGEX MATCHALL "#[ \t]*include[ \t]*\"(${layer_pattern})/[^\"]+\"" includes "${text}")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^.*\"(.*)\"$" "\\1" included "${include}")
    if(NOT included IN_LIST headers)
      string(APPEND failures "${header} includes ${included}, which is not a public header\n")
    endif()
  endforeach()
  string(REGEX REPLACE "(#[ \t]*include[ \t]*\")((${layer_pattern})/)" "\\1wrenfold/\\2" staged "${text}")
  set(target "${OUTPUT_DIR}/wrenfold/${header}")
  set(old "")
  if(EXISTS "${target}")
    file(READ "${target}" old)
  endif()
  if(NOT old STREQUAL staged)
    file(WRITE "${target}" "${staged}")
  endif()
endforeach()
# A header that is public no more is not installed from an old staging.
file(GLOB_RECURSE staged_now RELATIVE "${OUTPUT_DIR}/wrenfold" "${OUTPUT_DIR}/wrenfold/*")
foreach(staged IN LISTS staged_now)
  if(NOT staged IN_LIST headers)
    file(REMOVE "${OUTPUT_DIR}/wrenfold/${staged}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "public headers:\n${failures}")
endif()
