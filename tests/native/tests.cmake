# Tests of the native build only.
target_sources(wrenfold-tests PRIVATE
  native/env_posix.cpp
  native/plugin_entry_native_test.cpp
  native/regfile_test.cpp
  native/stray_threads_posix.cpp)
