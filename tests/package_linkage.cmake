# A fresh install of this build tree and tests/package_linkage configured
# against it. Run as: cmake -DBUILD_DIR=... -DWORK_DIR=... -DGENERATOR=... -P package_linkage.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${WORK_DIR}/prefix"
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "install failed (${status}): ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S "${CMAKE_CURRENT_LIST_DIR}/package_linkage" -B "${WORK_DIR}/build"
  -G "${GENERATOR}" "-DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
# The sub-folder gets the shared library, or is refused with the reason.
if(NOT status STREQUAL "0" AND NOT err MATCHES "Wrenfold::wrenfold already names Wrenfold::wrenfold_static here")
  message(FATAL_ERROR "configuring failed (${status}):\n${out}${err}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
