# Tests of the Windows build only.
target_sources(wrenfold-tests PRIVATE
  win32/code_tables_win32_test.cpp
  win32/conv_in_place_win32_test.cpp
  win32/host_args_win32_test.cpp
  win32/dll_lifecycle_test.cpp
  win32/library_oom_win32_test.cpp
  win32/env_win32.cpp
  win32/process_probe.cpp
  win32/registry_win32_test.cpp
  win32/stray_threads_win32.cpp
  win32/tool_run_win32.cpp
  win32/util_dll_win32_test.cpp
  win32/util_paths_win32_test.cpp
  win32/util_syserror_win32_test.cpp)
add_dependencies(wrenfold-tests WrenfoldDll wrenfold-host)

# DirectoryPart with the real lead-byte test of code page 932: Wine takes the
# ANSI code page from the locale, installed or not. A run that still finds
# another code page skips its tests; ctest then reports it as skipped rather
# than passed.
add_test(NAME win32.cp932.DirectoryPart COMMAND wrenfold-tests --gtest_filter=DirectoryPartCp932.*)
set_tests_properties(win32.cp932.DirectoryPart PROPERTIES
  ENVIRONMENT "LC_ALL=ja_JP.UTF-8;${WRENFOLD_TEST_ENV}"
  SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")

# The real DLL in a process of the tests. These tests share the mail
# client's registry key and folders on drive C:, so they run one at a time.
add_executable(wrenfold-dll-tests
  win32/dll/main.cpp
  win32/dll/dll_harness.cpp
  win32/dll/advanced_entry_test.cpp
  win32/dll/entry_point13_test.cpp
  win32/dll/pe_file_test.cpp
  win32/dll/hostile_host_test.cpp
  win32/dll/record_layout_test.cpp
  win32/stray_threads_win32.cpp
  test_support.cpp)
target_include_directories(wrenfold-dll-tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} win32/dll)
target_link_libraries(wrenfold-dll-tests PRIVATE wrenfold-hostkit GTest::gtest wrenfold_warnings)
target_compile_definitions(wrenfold-dll-tests PRIVATE
  WRENFOLD_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
  WRENFOLD_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
add_dependencies(wrenfold-dll-tests WrenfoldDll)
# libgcc's own DLL (with the thread library it needs), which a host built
# with MinGW's shared runtime has loaded: in a folder of its own, so that no
# program of the build picks it up.
foreach(runtime_dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime_dll}
    OUTPUT_VARIABLE runtime_dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(COPY ${runtime_dll_path} DESTINATION ${CMAKE_BINARY_DIR}/bin/shared-libgcc)
endforeach()
gtest_discover_tests(wrenfold-dll-tests
  DISCOVERY_MODE PRE_TEST
  NO_PRETTY_VALUES
  DISCOVERY_TIMEOUT 120
  TEST_PREFIX "win32.dll."
  PROPERTIES RESOURCE_LOCK mail_client_installation)

# wrenfold-host itself: see host_tool.cmake.
add_test(NAME win32.host.GuideChangedBetweenCalls COMMAND wrenfold-host --record-help --cwd "C:\\" --between "<ViewGettingsStartedGuide>=0")
set_tests_properties(win32.host.GuideChangedBetweenCalls PROPERTIES
  RESOURCE_LOCK mail_client_installation
  PASS_REGULAR_EXPRESSION "host: set <ViewGettingsStartedGuide> = \"0\".*EntryPoint13 returned 1"
  FAIL_REGULAR_EXPRESSION "WinHelpA\\(")

# Started with standard output closed (`>&-`), the converter says so and
# converts nothing: Wine then gives it a handle that refuses every write.
add_test(NAME win32.ConvClosedStream.StandardOutputClosedIsSaid
  COMMAND sh -c "\"$0\" \"$1\" -f latin1 -t utf-8 no-input.txt 2>&1 >&-; echo \"status $?\""
    ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:wrenfold-conv>)
set_tests_properties(win32.ConvClosedStream.StandardOutputClosedIsSaid PROPERTIES
  PASS_REGULAR_EXPRESSION "^wrenfold-conv: standard output is closed. nothing converted\r?\nstatus 1\n$")
