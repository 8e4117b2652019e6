# Tests of the native build only.
target_sources(wrenfold-tests PRIVATE
  native/code_tables_iconv_test.cpp
  native/env_posix.cpp
  native/plugin_entry_native_test.cpp
  native/regfile_test.cpp)
