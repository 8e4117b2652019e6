# Command-line checks of wrenfold-oid (and of wrenfold-host, see
# host_tool.cmake).
#
# Included from tests/CMakeLists.txt it adds the tests; run with cmake -P it is
# the checker those tests call, which runs the tool once and compares its exit
# status and output with what the test expects. With MERGED, standard output
# and standard error are compared as one text, in the order written. The checker runs the tool
# through the cross-compiling emulator itself (Wine under the win32 build),
# since add_test only inserts the emulator for a target named as COMMAND.
# The tools end their lines with "\n" alone on Windows too: a "\r" anywhere
# in what they print fails the check.
# Lists travel in one "|"-separated argument: semicolons would not survive
# the trip through add_test.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  string(REPLACE "|" ";" command "${EMULATOR}|${TOOL}")
  list(FILTER command EXCLUDE REGEX "^$")
  set(arguments "")
  if(DEFINED ARGS AND NOT ARGS STREQUAL "")
    string(REPLACE "|" ";" arguments "${ARGS}")
  endif()
  if(MERGED)
    execute_process(COMMAND ${command} ${arguments}
      RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(err "")
  else()
    execute_process(COMMAND ${command} ${arguments}
      RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  endif()
  set(failures "")
  foreach(stream out err)
    string(FIND "${${stream}}" "\r" cr)
    if(NOT cr EQUAL -1)
      string(APPEND failures "a line of std${stream} ends with \"\\r\\n\", not \"\\n\"\n")
      string(REPLACE "\r" "" ${stream} "${${stream}}")
    endif()
  endforeach()
  if(NOT status STREQUAL EXPECT_STATUS)
    string(APPEND failures "exit status ${status}, expected ${EXPECT_STATUS}\n")
  endif()
  if(NOT out STREQUAL "" AND NOT out MATCHES "\n$")
    string(APPEND failures "last line of stdout has no line end\n")
  endif()
  string(REGEX REPLACE "\n$" "" body "${out}")
  if(body STREQUAL "")
    set(lines "")
    set(line_count 0)
  else()
    string(REPLACE "\n" ";" lines "${body}")
    list(LENGTH lines line_count)
  endif()
  string(REPLACE "\n" "|" joined "${body}")
  if(DEFINED EXPECT_STDOUT AND NOT joined STREQUAL EXPECT_STDOUT)
    string(APPEND failures "stdout lines [${joined}], expected [${EXPECT_STDOUT}]\n")
  endif()
  if(DEFINED EXPECT_MATCH AND NOT out MATCHES "${EXPECT_MATCH}")
    string(APPEND failures "stdout does not match /${EXPECT_MATCH}/\n")
  endif()
  if(DEFINED EXPECT_STDERR AND NOT err MATCHES "${EXPECT_STDERR}")
    string(APPEND failures "stderr does not match /${EXPECT_STDERR}/\n")
  endif()
  if(DEFINED EXPECT_LINES AND NOT line_count EQUAL EXPECT_LINES)
    string(APPEND failures "${line_count} lines on stdout, expected ${EXPECT_LINES}\n")
  endif()
  if(DEFINED EXPECT_FIRST AND line_count GREATER 0)
    list(GET lines 0 first)
    if(NOT first STREQUAL EXPECT_FIRST)
      string(APPEND failures "first line [${first}], expected [${EXPECT_FIRST}]\n")
    endif()
  endif()
  if(DEFINED EXPECT_LAST AND line_count GREATER 0)
    list(GET lines -1 last)
    if(NOT last STREQUAL EXPECT_LAST)
      string(APPEND failures "last line [${last}], expected [${EXPECT_LAST}]\n")
    endif()
  endif()
  if(NOT failures STREQUAL "")
    message(FATAL_ERROR "${TOOL} ${ARGS}\n${failures}--- stdout:\n${out}--- stderr:\n${err}")
  endif()
  return()
endif()

# wrenfold_oid_test(NAME ARGS arg... STATUS n [TOOL target] [MERGED]
#                   [STDOUT line... | NO_STDOUT] [MATCH regex] [STDERR regex]
#                   [LINES n] [FIRST line] [LAST line])
function(wrenfold_oid_test name)
  cmake_parse_arguments(PARSE_ARGV 1 T "NO_STDOUT;MERGED" "STATUS;STDERR;MATCH;LINES;FIRST;LAST;TOOL" "ARGS;STDOUT")
  if(NOT DEFINED T_TOOL)
    set(T_TOOL wrenfold-oid)
  endif()
  string(REGEX REPLACE "^wrenfold-" "" test_prefix "${T_TOOL}")
  string(JOIN "|" args ${T_ARGS})
  string(JOIN "|" emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  set(defines "-DTOOL=$<TARGET_FILE:${T_TOOL}>" "-DEMULATOR=${emulator}"
    "-DARGS=${args}" "-DEXPECT_STATUS=${T_STATUS}" "-DMERGED=${T_MERGED}")
  if(T_NO_STDOUT)
    list(APPEND defines "-DEXPECT_STDOUT=")
  elseif(DEFINED T_STDOUT)
    string(JOIN "|" stdout ${T_STDOUT})
    list(APPEND defines "-DEXPECT_STDOUT=${stdout}")
  endif()
  foreach(key STDERR MATCH LINES FIRST LAST)
    if(DEFINED T_${key})
      list(APPEND defines "-DEXPECT_${key}=${T_${key}}")
    endif()
  endforeach()
  add_test(NAME ${test_prefix}-tool.${name}
    COMMAND ${CMAKE_COMMAND} ${defines} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
endfunction()

# The tool run directly by ctest, as a target named in COMMAND.
add_test(NAME oid-tool.rsa COMMAND wrenfold-oid 1.2.840.113549.1.1.1)
set_tests_properties(oid-tool.rsa PROPERTIES PASS_REGULAR_EXPRESSION "^rsaEncryption\n$")

wrenfold_oid_test(oid-to-name ARGS 1.2.840.113549.1.1.1 STATUS 0 STDOUT rsaEncryption)
wrenfold_oid_test(name-to-oid ARGS rsaEncryption STATUS 0 STDOUT 1.2.840.113549.1.1.1)
wrenfold_oid_test(name-any-case ARGS DSAwithsha1 STATUS 0 STDOUT 1.3.14.3.2.27)
wrenfold_oid_test(name-with-spaces ARGS "Unknown Verisign extension" STATUS 0 STDOUT 2.16.840.1.113733.1.6.6)
wrenfold_oid_test(in-order
  ARGS 0.9.2342.19200300.100.1.25 X.500-Algorithms 2.54.1775.99 STATUS 0
  STDOUT domainComponent 2.5.8 set-data)
# An OID spelt with spaces is not made only of digits and full stops, so it is
# read as a name, and no name is spelt like that.
wrenfold_oid_test(spaced-oid-is-a-name ARGS "1 2 840 113549 1 1 1" STATUS 1 NO_STDOUT
  STDERR "^wrenfold-oid: 1 2 840 113549 1 1 1: unknown name\n$")
wrenfold_oid_test(forced-oid ARGS --oid X.500-Algorithms 2.5.8 STATUS 1 STDOUT X.500-Algorithms
  STDERR "^wrenfold-oid: X\\.500-Algorithms: unknown OID\n$")
wrenfold_oid_test(forced-name ARGS --name 2.5.8 X.500-Algorithms STATUS 1 STDOUT 2.5.8
  STDERR "^wrenfold-oid: 2\\.5\\.8: unknown name\n$")
wrenfold_oid_test(not-found-goes-on
  ARGS 1.2.840.113549.1.1.1 no-such-name 9.9.9 2.54.1775.99 STATUS 1
  STDOUT rsaEncryption set-data
  STDERR "^wrenfold-oid: no-such-name: unknown name\nwrenfold-oid: 9\\.9\\.9: unknown OID\n$")
# What was found before a miss is out before the miss is reported.
wrenfold_oid_test(messages-in-order MERGED ARGS rsaEncryption 9.9.9 sha1 STATUS 1
  STDOUT 1.2.840.113549.1.1.1 "wrenfold-oid: 9.9.9: unknown OID" 1.3.14.3.2.26)
wrenfold_oid_test(list ARGS --list STATUS 0 LINES 521
  FIRST 0.9.2342.19200300.100.1.25=domainComponent LAST 2.54.1775.99=set-data)
wrenfold_oid_test(names ARGS --names STATUS 0 LINES 485
  FIRST domainComponent=0.9.2342.19200300.100.1.25 LAST set-data=2.54.1775.99)
# A listing prints the whole table: an ARG beside it is refused, before
# anything is printed, rather than looked up or ignored.
wrenfold_oid_test(list-with-arg ARGS --list rsaEncryption STATUS 2 NO_STDOUT
  STDERR "^wrenfold-oid: --list: takes no other arguments \\(see wrenfold-oid -h\\)\n$")
wrenfold_oid_test(names-with-arg ARGS --names 2.5.4.3 STATUS 2 NO_STDOUT
  STDERR "^wrenfold-oid: --names: takes no other arguments \\(see wrenfold-oid -h\\)\n$")
wrenfold_oid_test(arg-then-list ARGS sha1 --list STATUS 2 NO_STDOUT
  STDERR "^wrenfold-oid: --list: takes no other arguments \\(see wrenfold-oid -h\\)\n$")
wrenfold_oid_test(list-and-names ARGS --list --names STATUS 2 NO_STDOUT
  STDERR "^wrenfold-oid: --list: takes no other arguments \\(see wrenfold-oid -h\\)\n$")
# After --, "--list" is a name like any other.
wrenfold_oid_test(list-as-a-name ARGS -- --list STATUS 1 NO_STDOUT
  STDERR "^wrenfold-oid: --list: unknown name\n$")
wrenfold_oid_test(help ARGS --help STATUS 0 STDERR "^$"
  FIRST "usage: wrenfold-oid [--oid | --name | --] ARG...")
wrenfold_oid_test(version ARGS --version STATUS 0 STDERR "^$" STDOUT "wrenfold-oid ${PROJECT_VERSION}")
wrenfold_oid_test(no-arguments STATUS 2 NO_STDOUT
  STDERR "^wrenfold-oid: nothing to look up \\(see wrenfold-oid -h\\)\n$")
wrenfold_oid_test(unknown-option ARGS rsaEncryption --frobnicate STATUS 2 NO_STDOUT
  STDERR "^wrenfold-oid: --frobnicate: unknown option \\(see wrenfold-oid -h\\)\n$")
# An option is quoted as it came, its control bytes shown as \xNN.
string(ASCII 27 oid_esc)
wrenfold_oid_test(unknown-option-with-control-bytes ARGS "--fro${oid_esc}b" STATUS 2 NO_STDOUT
  STDERR "^wrenfold-oid: --fro\\\\x1Bb: unknown option \\(see wrenfold-oid -h\\)\n$")
wrenfold_oid_test(help-with-more ARGS -h rsaEncryption STATUS 2 NO_STDOUT
  STDERR "^wrenfold-oid: -h: takes no other arguments \\(see wrenfold-oid -h\\)\n$")

# -S looks in the standard catalog; without it the system's table answers,
# which names none of these.
wrenfold_oid_test(standard-oids
  ARGS -S 1.2.840.113549.1.1.11 2.16.840.1.101.3.4.2.1 1.3.101.112 1.2.840.10045.4.3.2 STATUS 0
  STDOUT sha256WithRSAEncryption sha256 ED25519 ecdsa-with-SHA256)
wrenfold_oid_test(standard-oids-not-in-the-system-table ARGS 1.2.840.113549.1.1.11 1.3.101.112 STATUS 1 NO_STDOUT
  STDERR "^wrenfold-oid: 1\\.2\\.840\\.113549\\.1\\.1\\.11: unknown OID\nwrenfold-oid: 1\\.3\\.101\\.112: unknown OID\n$")
wrenfold_oid_test(standard-names ARGS --name id-Ed25519 -S RSA-SHA256 ecdsa-with-sha256 mail Mail STATUS 0
  STDOUT 1.3.101.112 1.2.840.113549.1.1.11 1.2.840.10045.4.3.2 0.9.2342.19200300.100.1.3 1.3.6.1.7)
# Two entries answer to "MAIL" in other letter case, neither spelt so.
wrenfold_oid_test(standard-unknown ARGS -S MAIL 9.9.9 sha256 STATUS 1 STDOUT 2.16.840.1.101.3.4.2.1
  STDERR "^wrenfold-oid: MAIL: unknown name\nwrenfold-oid: 9\\.9\\.9: unknown OID\n$")
wrenfold_oid_test(standard-with-list ARGS -S --list STATUS 2 NO_STDOUT
  STDERR "^wrenfold-oid: --list: takes no other arguments \\(see wrenfold-oid -h\\)\n$")
