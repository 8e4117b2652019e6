# Tests of the native build only.
target_sources(wrenfold-tests PRIVATE
  native/asn1_openssl_test.cpp
  native/bench_rows_test.cpp
  native/code_tables_iconv_test.cpp
  native/conv_in_place_native_test.cpp
  native/conv_stopped_runs_native_test.cpp
  native/conv_streams_native_test.cpp
  native/env_posix.cpp
  native/iconv_translit_native_test.cpp
  native/library_oom_native_test.cpp
  native/message_memory_test.cpp
  native/oid_standard_openssl_test.cpp
  native/openssl_peer.cpp
  native/plugin_entry_native_test.cpp
  native/plugin_hostile_native_test.cpp
  native/regfile_test.cpp
  native/stray_threads_posix.cpp
  native/tool_run_posix.cpp
  native/standard_interop_test.cpp
  native/standard_tables_peers_test.cpp
  native/utf7_iconv_test.cpp
  native/whatwg_peers_test.cpp
  native/web_labels_node_test.cpp)

# The npm package that scripts/setup installs as a peer of the web's encodings.
target_compile_definitions(wrenfold-tests PRIVATE WRENFOLD_PEERS_DIR="${PROJECT_SOURCE_DIR}/build/peers")

# The replacements of //TRANSLIT and the glibc version they come from.
target_link_libraries(wrenfold-tests PRIVATE wrenfold-conv-run)

# Preloaded into the tool, it kills it at a moment a test names.
add_library(wrenfold-killshim SHARED fixtures/killshim/killshim.cpp)
set_target_properties(wrenfold-killshim PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
target_link_libraries(wrenfold-killshim PRIVATE dl wrenfold_warnings)
add_dependencies(wrenfold-tests wrenfold-killshim)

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

# The sources keep the layout of .clang-format.
add_test(NAME native.Format COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/format_check.sh ${PROJECT_SOURCE_DIR})

# The shared library's hook runs the load sections when the library is
# mapped and the unload sections when it is unmapped or the process exits,
# before the loader's own teardown. A copy of countlib named kernel32.dll
# makes the sections' kernel32 load and release visible.
set(WRENFOLD_SO_HOOK_DIR ${CMAKE_BINARY_DIR}/so-hook)
add_custom_command(TARGET wrenfold-countlib POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:wrenfold-countlib> ${WRENFOLD_SO_HOOK_DIR}/kernel32.dll)
add_executable(wrenfold-so-probe native/so_probe.cpp)
target_link_libraries(wrenfold-so-probe PRIVATE dl wrenfold_warnings)
add_executable(wrenfold-so-linked-probe native/so_linked_probe.cpp)
target_link_libraries(wrenfold-so-linked-probe PRIVATE wrenfold-shared wrenfold_warnings)
add_dependencies(wrenfold-so-probe wrenfold-shared wrenfold-countlib)
add_dependencies(wrenfold-so-linked-probe wrenfold-countlib)
function(wrenfold_so_hook_test name expect)
  string(JOIN "|" command ${ARGN})
  add_test(NAME native.SharedLibraryHook.${name}
    COMMAND ${CMAKE_COMMAND} "-DCOMMAND=${command}" -DKERNEL32_DIR=${WRENFOLD_SO_HOOK_DIR}
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/so-hook/${name} "-DEXPECT=${expect}"
      -P ${CMAKE_CURRENT_SOURCE_DIR}/native/so_hook.cmake)
endfunction()
wrenfold_so_hook_test(LoadedAndUnloadedByTheLoader "attach|opened|detach|closed|main returns|program teardown"
  $<TARGET_FILE:wrenfold-so-probe> $<TARGET_FILE:wrenfold-shared> close)
wrenfold_so_hook_test(UnloadedByTheLastClose "attach|opened|closed once|detach|closed|main returns|program teardown"
  $<TARGET_FILE:wrenfold-so-probe> $<TARGET_FILE:wrenfold-shared> twice)
wrenfold_so_hook_test(UnloadedAtExit "attach|opened|main returns|detach|program teardown"
  $<TARGET_FILE:wrenfold-so-probe> $<TARGET_FILE:wrenfold-shared> exit)
wrenfold_so_hook_test(LinkedProgramNeedsNoInitialize "attach|main: library ready|program teardown|detach"
  $<TARGET_FILE:wrenfold-so-linked-probe>)
wrenfold_so_hook_test(UnmatchedFinalizeKeepsTheLibrarysOwnLoad "attach|main: library ready|program teardown|detach"
  $<TARGET_FILE:wrenfold-so-linked-probe> finalize)

# Every fuzz target's seed corpus, and the findings kept in it.
add_subdirectory(${PROJECT_SOURCE_DIR}/fuzz ${CMAKE_BINARY_DIR}/fuzz-replay)

# The rows, tables and declarations in the tree are what the registration
# lists (charsets.toml), glibc's charmaps and the WHATWG indexes of the npm
# package under build/peers give; skipped (77) where that package is missing.
add_test(NAME native.CharsetLists.GeneratedFilesAreCurrent
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/scripts/gen-code-tables --check)
set_tests_properties(native.CharsetLists.GeneratedFilesAreCurrent PROPERTIES SKIP_RETURN_CODE 77)

# wrenfold-conv's charset aliases against the names that Python, glibc and
# ICU give each charset on this machine.
add_test(NAME native.ConvCharsetAliases.AgreeWithPythonGlibcAndIcu
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/native/charset_aliases_check.py $<TARGET_FILE:wrenfold-conv>)

# The shared library exports the public API alone (the names of the
# installed headers), nothing of the platform layer or the test hooks.
add_test(NAME native.Package.SharedLibraryExportsOnlyThePublicApi
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/native/exported_symbols_check.py
    $<TARGET_FILE:wrenfold-shared> ${CMAKE_BINARY_DIR}/include)
