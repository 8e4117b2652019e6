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

# A window handle is decimal, or hexadecimal after 0x: a leading 0 is no
# octal prefix. These rows run both calls, so they take the installation's
# lock like every run of the DLL.
set(host_runs_dll "")
foreach(row "leading-zero|010|0x0000000A" "decimal|4294967295|0xFFFFFFFF" "zero|0|0x00000000"
    "hex|0x1f|0x0000001F" "hex-capital-x|0X1F|0x0000001F" "hex-leading-zeros|0x000012345|0x00012345")
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 label)
  list(GET row 1 given)
  list(GET row 2 shown)
  wrenfold_oid_test(window-${label} TOOL wrenfold-host ARGS --record-help --cwd "C:/" --window ${given}
    STATUS 0 STDERR "^$" MATCH "\nhost: EntryPoint13\\(window ${shown}\\)\n(  [^\n]*\n)*  WinHelpA\\(window ${shown},")
  list(APPEND host_runs_dll host-tool.window-${label})
endforeach()
# Signs, spaces, a second 0x, digits of another base: not numbers.
foreach(row "plus|+5" "minus|-1" "space-before| 5" "bare-0x|0x" "two-0x|0x0x5"
    "hex-without-0x|1f" "bad-hex-digit|0x1g")
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 label)
  list(GET row 1 given)
  string(REGEX REPLACE "([+.])" "\\\\\\1" given_pattern "${given}")
  wrenfold_oid_test(window-${label}-refused TOOL wrenfold-host ARGS --record-help --window "${given}" STATUS 2 NO_STDOUT
    STDERR "^wrenfold-host: --window: '${given_pattern}' is not a number \\(see wrenfold-host -h\\)\n$")
endforeach()
wrenfold_oid_test(window-decimal-too-large TOOL wrenfold-host ARGS --record-help --window 4294967296 STATUS 2 NO_STDOUT
  STDERR "^wrenfold-host: --window: '4294967296' does not fit in 32 bits \\(see wrenfold-host -h\\)\n$")
wrenfold_oid_test(window-far-too-large TOOL wrenfold-host ARGS --record-help --window 0x10000000000000000000 STATUS 2
  NO_STDOUT STDERR "^wrenfold-host: --window: '0x10000000000000000000' does not fit in 32 bits")

# Control bytes in the DLL's path and in variable names are shown as \xNN,
# on standard output as in the messages, as the other tools show names.
string(ASCII 9 tab)
string(ASCII 27 esc)
wrenfold_oid_test(control-bytes-in-names TOOL wrenfold-host
  ARGS --record-help --cwd "C:/" --set "a${tab}b=x${tab}y" --between "c${esc}d=1"
  STATUS 0 STDERR "^$"
  MATCH "\nhost: preset a\\\\x09b = \"x\\\\x09y\"\n.*\nhost: set c\\\\x1Bd = \"1\"\n.*\n  a\\\\x09b = \"x\\\\x09y\"\n  c\\\\x1Bd = \"1\"\n")
list(APPEND host_runs_dll host-tool.control-bytes-in-names)
wrenfold_oid_test(control-bytes-in-dll-path TOOL wrenfold-host ARGS --record-help "C:\\no${tab}such${esc}\\Wrenfold.dll"
  STATUS 1 NO_STDOUT STDERR "^wrenfold-host: C:.no\\\\x09such\\\\x1B.Wrenfold\\.dll: cannot load: [^\n]+\n$")
set_tests_properties(${host_runs_dll} PROPERTIES RESOURCE_LOCK mail_client_installation)
