# A fresh install of this build tree, and the consumer project (tests/consumer)
# built against it and run. Run as:
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DLINKAGE=static|shared -DVERSION=x.y.z
#         -DGENERATOR=... -DEXPECT_FILES=a|b [-DTOOLCHAIN_FILE=...] [-DEMULATOR=a|b]
#         [-DEXE_SUFFIX=.exe] [-DCHECK_NEEDED=ON] [-DCXX_FLAGS=...] [-DLINKER_FLAGS=...]
#         [-DCXX_COMPILER=...] [-DPKG_CONFIG_CXX=compiler|flags...]
#         -P consumer.cmake
cmake_minimum_required(VERSION 3.25)
set(prefix "${WORK_DIR}/prefix")
set(build "${WORK_DIR}/build")
file(REMOVE_RECURSE "${WORK_DIR}")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${what} failed (${status}):\n${out}${err}")
  endif()
endfunction()

run("install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
string(REPLACE "|" ";" expect_files "${EXPECT_FILES}")
foreach(file IN LISTS expect_files)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "the install has no ${file}")
  endif()
endforeach()

# Only what a program includes: no platform seam, no codec steps, no test
# hook.
file(GLOB_RECURSE installed RELATIVE "${prefix}/include" "${prefix}/include/*")
foreach(header IN LISTS installed)
  if(header MATCHES "(platform/platform|platform/callconv|platform/test_hooks|decode_step|_steps|_testing)\\.h$")
    message(FATAL_ERROR "the install has the internal header ${header}")
  endif()
  file(READ "${prefix}/include/${header}" text)
  if(text MATCHES "namespace [a-z_:]*testing|SetDestroyObserver")
    message(FATAL_ERROR "the installed ${header} holds a test hook")
  endif()
endforeach()

set(configure ${CMAKE_COMMAND} -S "${CMAKE_CURRENT_LIST_DIR}/consumer" -B "${build}" -G "${GENERATOR}"
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_PREFIX_PATH=${prefix}" -DWRENFOLD_LINKAGE=${LINKAGE})
if(DEFINED TOOLCHAIN_FILE)
  list(APPEND configure "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}")
endif()
if(DEFINED CXX_COMPILER)
  list(APPEND configure "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}")
endif()
if(NOT CXX_FLAGS STREQUAL "")
  list(APPEND configure "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
endif()
if(NOT LINKER_FLAGS STREQUAL "")
  list(APPEND configure "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
endif()
run("configuring the consumer" ${configure})
if(LINKAGE STREQUAL "static")
  # A component the package does not have is refused with a reason.
  string(REPLACE "-DWRENFOLD_LINKAGE=static" "-DWRENFOLD_LINKAGE=dynamic" refused "${configure}")
  list(TRANSFORM refused REPLACE "^${build}$" "${WORK_DIR}/refused")
  execute_process(COMMAND ${refused} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(status STREQUAL "0" OR NOT err MATCHES "unknown component 'dynamic' \\(static or shared\\)")
    message(FATAL_ERROR "asking for the component dynamic gave (${status}):\n${out}${err}")
  endif()
endif()
run("building the consumer" ${CMAKE_COMMAND} --build "${build}")

set(example "${build}/example${EXE_SUFFIX}")
if(CHECK_NEEDED)
  # The example links the library it asked for.
  execute_process(COMMAND readelf -d "${example}" OUTPUT_VARIABLE dynamic)
  string(FIND "${dynamic}" "[libwrenfold.so" needs_shared)
  if(LINKAGE STREQUAL "shared" AND needs_shared EQUAL -1)
    message(FATAL_ERROR "the example does not need libwrenfold.so:\n${dynamic}")
  elseif(LINKAGE STREQUAL "static" AND NOT needs_shared EQUAL -1)
    message(FATAL_ERROR "the example needs libwrenfold.so though it asked for the static library")
  endif()
endif()

string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} "${example}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r" "" out "${out}")
set(expected "Wrenfold ${VERSION}\nŽluťoučký kůň\n")
string(APPEND expected "caf, then byte 3: Illegar UTF-8 character beginning with #xFF\n")
string(APPEND expected "wrenfold bulk conversion: 'latin-1' is not a registered charset (the keys are in wrenfold::CharReaders; wrenfold::ResolveCharsetName takes aliases)\n")
string(APPEND expected "rsaEncryption 1.3.14.3.2.26\n")
string(APPEND expected "not converted: Illegar UTF-8 character beginning with #xFF\n")
if(NOT status STREQUAL "0" OR NOT out STREQUAL expected)
  message(FATAL_ERROR "the example exited with ${status}:\n${out}${err}expected:\n${expected}")
endif()

# The same program built with nothing but what pkg-config says of the
# install: its flags (-std=c++20 among them, which the headers need), and
# on Linux the run path to the shared library from its libdir, as
# docs/library.md says, so that it runs without LD_LIBRARY_PATH.
if(DEFINED PKG_CONFIG_CXX)
  string(REPLACE "|" ";" pc_compiler "${PKG_CONFIG_CXX}")
  set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_LIBDIR} "${prefix}/lib/pkgconfig")
  execute_process(COMMAND pkg-config --cflags --libs wrenfold RESULT_VARIABLE status OUTPUT_VARIABLE pc_flags
    ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "pkg-config --cflags --libs wrenfold failed (${status}): ${err}")
  endif()
  separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
  if("${EXE_SUFFIX}" STREQUAL "")
    execute_process(COMMAND pkg-config --variable=libdir wrenfold OUTPUT_VARIABLE pc_libdir
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND pc_flags "-Wl,-rpath,${pc_libdir}")
  endif()
  set(pc_example "${WORK_DIR}/example-pc${EXE_SUFFIX}")
  run("building the consumer with pkg-config's flags" ${pc_compiler}
    "${CMAKE_CURRENT_LIST_DIR}/consumer/example.cpp" -o "${pc_example}" ${pc_flags})
  unset(ENV{LD_LIBRARY_PATH})
  execute_process(COMMAND ${emulator} "${pc_example}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\r" "" out "${out}")
  if(NOT status STREQUAL "0" OR NOT out STREQUAL expected)
    message(FATAL_ERROR "the example built with pkg-config exited with ${status}:\n${out}${err}expected:\n${expected}")
  endif()
endif()

# The installed tools run from the prefix.
execute_process(COMMAND ${emulator} "${prefix}/bin/wrenfold-conv${EXE_SUFFIX}" --version
  RESULT_VARIABLE status OUTPUT_VARIABLE out)
string(REPLACE "\r" "" out "${out}")
if(NOT status STREQUAL "0" OR NOT out STREQUAL "wrenfold-conv ${VERSION}\n")
  message(FATAL_ERROR "the installed wrenfold-conv --version gave (${status}) ${out}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
