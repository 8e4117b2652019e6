# Command-line checks of wrenfold-host (Windows build), through the checker
# of oid_tool.cmake: each failure is one line that names the tool, what it
# was given and the reason, and the exit status says which kind it was.
wrenfold_oid_test(missing-dll TOOL wrenfold-host ARGS --record-help "C:\\no such folder\\Wrenfold.dll"
  STATUS 1 NO_STDOUT
  STDERR "^wrenfold-host: C:.no such folder.Wrenfold\\.dll: cannot load: [^\n]+ \\(error 126\\)\n$")
wrenfold_oid_test(no-exports TOOL wrenfold-host ARGS --record-help "$<TARGET_FILE:wrenfold-countlib>"
  STATUS 1 NO_STDOUT STDERR "^wrenfold-host: [^\n]*wrenfold-countlib\\.dll: does not export AdvancedEntry\n$")
wrenfold_oid_test(missing-folder TOOL wrenfold-host ARGS --cwd "C:\\no such folder" STATUS 1 NO_STDOUT
  STDERR "^wrenfold-host: C:.no such folder: cannot change to this folder: [^\n]+ \\(error [0-9]+\\)\n$")
wrenfold_oid_test(unknown-option TOOL wrenfold-host ARGS --frobnicate STATUS 2 NO_STDOUT
  STDERR "^wrenfold-host: --frobnicate: unknown option \\(see wrenfold-host -h\\)\n$")
wrenfold_oid_test(window-not-a-number TOOL wrenfold-host ARGS --window 12x STATUS 2 NO_STDOUT
  STDERR "^wrenfold-host: --window: '12x' is not a number \\(see wrenfold-host -h\\)\n$")
# A handle is 32 bits: a number beyond them is refused, not cut to 0xFFFFFFFF.
wrenfold_oid_test(window-too-large TOOL wrenfold-host ARGS --record-help --window 0x100000000 STATUS 2 NO_STDOUT
  STDERR "^wrenfold-host: --window: [^\n]*0x100000000[^\n]* \\(see wrenfold-host -h\\)\n$")
wrenfold_oid_test(set-without-value TOOL wrenfold-host ARGS --set STATUS 2 NO_STDOUT
  STDERR "^wrenfold-host: --set: needs NAME=VALUE \\(see wrenfold-host -h\\)\n$")
wrenfold_oid_test(two-dlls TOOL wrenfold-host ARGS a.dll b.dll STATUS 2 NO_STDOUT
  STDERR "^wrenfold-host: b\\.dll: only one DLL can be given \\(see wrenfold-host -h\\)\n$")
wrenfold_oid_test(version TOOL wrenfold-host ARGS --version STATUS 0 STDERR "^$"
  STDOUT "wrenfold-host ${PROJECT_VERSION}")
wrenfold_oid_test(help TOOL wrenfold-host ARGS -h STATUS 0 STDERR "^$" FIRST "usage: wrenfold-host [options] [DLL]")
