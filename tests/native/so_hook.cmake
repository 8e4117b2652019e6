# Runs a probe of the shared library's load and unload hook and compares the
# record it leaves with the expected lines ("|"-separated).
# Run as: cmake -DCOMMAND=a|b -DKERNEL32_DIR=... -DWORK_DIR=... -DEXPECT=l1|l2 -P so_hook.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(log "${WORK_DIR}/record.log")
string(REPLACE "|" ";" command "${COMMAND}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=${KERNEL32_DIR}" "WRENFOLD_COUNTLIB_LOG=${log}"
  ${command} RESULT_VARIABLE status ERROR_VARIABLE err)
set(record "")
if(EXISTS "${log}")
  file(STRINGS "${log}" record)
endif()
string(REPLACE "|" ";" expected "${EXPECT}")
if(NOT status STREQUAL "0" OR NOT record STREQUAL expected)
  string(REPLACE ";" "\n  " record_text "${record}")
  string(REPLACE ";" "\n  " expected_text "${expected}")
  message(FATAL_ERROR "exit status ${status} ${err}\nrecord:\n  ${record_text}\nexpected:\n  ${expected_text}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
