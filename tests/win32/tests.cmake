# Tests of the Windows build that need a process environment of their own.

# DirectoryPart with the real lead-byte test of code page 932: Wine takes the
# ANSI code page from the locale, installed or not. A run that still finds
# another code page skips its tests; ctest then reports it as skipped rather
# than passed.
add_test(NAME win32.cp932.DirectoryPart COMMAND wrenfold-tests --gtest_filter=DirectoryPartCp932.*)
set_tests_properties(win32.cp932.DirectoryPart PROPERTIES
  ENVIRONMENT "LC_ALL=ja_JP.UTF-8;${WRENFOLD_TEST_ENV}"
  SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
