# Tests of the native build only.
target_sources(wrenfold-tests PRIVATE
  native/bench_rows_test.cpp
  native/code_tables_iconv_test.cpp
  native/conv_streams_native_test.cpp
  native/env_posix.cpp
  native/plugin_entry_native_test.cpp
  native/plugin_hostile_native_test.cpp
  native/regfile_test.cpp
  native/stray_threads_posix.cpp
  native/tool_run_posix.cpp
  native/utf7_iconv_test.cpp)

# The benchmark's implementations and their output check.
target_link_libraries(wrenfold-tests PRIVATE wrenfold-bench-rows)

# Arguments that are not UTF-8 still arrive, every bad byte as U+FFFD.
add_test(NAME native.CommandArgs.NotUtf8
  COMMAND sh -c "exec \"$0\" \"$(printf 'a\\340\\200\\200b')\" \"$(printf '\\355\\240\\200')\" \"$(printf '\\364\\220\\200\\200')\" \"$(printf 'caf\\303\\251')\"" $<TARGET_FILE:wrenfold-tests>)
set_tests_properties(native.CommandArgs.NotUtf8 PROPERTIES
  ENVIRONMENT "GTEST_FILTER=CommandArgs.*;WRENFOLD_EXPECT_ARGS=a���b|���|����|café" FAIL_REGULAR_EXPRESSION "SKIPPED")

# Each layer includes only the layers below it; only the platform layer and
# the DLL's own files know the platform.
add_test(NAME native.Layering COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/layering.cmake)

# Every fuzz target's seed corpus, and the findings kept in it.
add_subdirectory(${PROJECT_SOURCE_DIR}/fuzz ${CMAKE_BINARY_DIR}/fuzz-replay)
