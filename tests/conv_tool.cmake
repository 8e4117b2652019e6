# End-to-end checks of wrenfold-conv.
#
# Included from tests/CMakeLists.txt it adds the tests; run with cmake -P it is
# the checker those tests call. The checker makes a fresh work folder, writes
# the input files there, runs the tool (through the cross-compiling emulator,
# Wine under the win32 build) with the work folder as its current folder, and
# compares the exit status, standard output byte for byte (in hex) and
# standard error line for line. The tool writes both streams in binary mode,
# so a "\r" on standard error (a text-mode line end on Windows) is a failure.
#
# Lists travel in one "|"-separated argument: semicolons would not survive the
# trip through add_test. Bytes travel as hex and are written with the
# system's printf, so any byte can be given.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)

  function(split_bar out text)
    if(text STREQUAL "")
      set(${out} "" PARENT_SCOPE)
    else()
      string(REPLACE "|" ";" items "${text}")
      set(${out} "${items}" PARENT_SCOPE)
    endif()
  endfunction()

  # Writes bytes given in hex to a file.
  function(write_hex_file path hex)
    string(REGEX REPLACE "([0-9A-Fa-f][0-9A-Fa-f])" "\\\\x\\1" escaped "${hex}")
    execute_process(COMMAND printf "${escaped}" OUTPUT_FILE "${path}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "cannot write ${path}")
    endif()
  endfunction()

  # A text of some hundred KiB in UTF-8: Czech and Polish lines, doubled.
  function(write_large_text path)
    set(text "Příliš žluťoučký kůň úpěl ďábelské ódy. Zażółć gęślą jaźń; ŁÓDŹ, ŚWIĘTO!\n")
    foreach(i RANGE 12)
      string(APPEND text "${text}")
    endforeach()
    file(WRITE "${path}" "${text}")
  endfunction()

  split_bar(emulator "${EMULATOR}")
  set(tool ${emulator} "${TOOL}")
  if(DEFINED ENV_VARS)
    # The locale, for a run that takes its charset from it.
    split_bar(env_vars "${ENV_VARS}")
    set(tool "${CMAKE_COMMAND}" -E env ${env_vars} ${tool})
  endif()
  file(REMOVE_RECURSE "${WORK_DIR}")
  file(MAKE_DIRECTORY "${WORK_DIR}")

  split_bar(files "${FILES}")
  foreach(entry IN LISTS files)
    string(FIND "${entry}" "=" eq)
    string(SUBSTRING "${entry}" 0 ${eq} name)
    math(EXPR start "${eq} + 1")
    string(SUBSTRING "${entry}" ${start} -1 hex)
    write_hex_file("${WORK_DIR}/${name}" "${hex}")
  endforeach()
  split_bar(dirs "${DIRS}")
  foreach(dir IN LISTS dirs)
    file(MAKE_DIRECTORY "${WORK_DIR}/${dir}")
  endforeach()
  if(DEFINED INPUT_HEX)
    write_hex_file("${WORK_DIR}/stdin.bin" "${INPUT_HEX}")
  elseif(LARGE_INPUT)
    write_large_text("${WORK_DIR}/stdin.bin")
  endif()

  set(failures "")
  set(out_file "${WORK_DIR}/stdout.bin")
  set(err_file "${WORK_DIR}/stderr.txt")
  if(DEFINED STAGES)
    # A pipeline: cat stdin.bin | tool STAGE1 | tool STAGE2 ...; each stage's
    # arguments are separated by "," inside the "|"-separated list.
    split_bar(stages "${STAGES}")
    set(commands COMMAND cat "${WORK_DIR}/stdin.bin")
    foreach(stage IN LISTS stages)
      string(REPLACE "," ";" stage_args "${stage}")
      list(APPEND commands COMMAND ${tool} ${stage_args})
    endforeach()
    execute_process(${commands} WORKING_DIRECTORY "${WORK_DIR}"
      RESULTS_VARIABLE statuses OUTPUT_FILE "${out_file}" ERROR_FILE "${err_file}")
    list(REMOVE_AT statuses 0)
    foreach(s IN LISTS statuses)
      if(NOT s STREQUAL "0")
        string(APPEND failures "a stage exited with ${s} (all: ${statuses})\n")
      endif()
    endforeach()
  else()
    split_bar(arguments "${ARGS}")
    if(arguments MATCHES "(^|;)<empty>(;|$)")
      # An empty argument does not survive a CMake list: the command goes
      # through sh, every argument quoted, <empty> as ''.
      set(line "exec")
      foreach(word IN LISTS tool arguments)
        if(word STREQUAL "<empty>")
          set(word "")
        endif()
        string(REPLACE "'" "'\\''" word "${word}")
        string(APPEND line " '${word}'")
      endforeach()
      set(tool sh -c "${line}")
      set(arguments "")
    endif()
    if(INPUT_VIA STREQUAL "pipe")
      execute_process(COMMAND cat "${WORK_DIR}/stdin.bin" COMMAND ${tool} ${arguments}
        WORKING_DIRECTORY "${WORK_DIR}"
        RESULT_VARIABLE status OUTPUT_FILE "${out_file}" ERROR_FILE "${err_file}")
    elseif(EXISTS "${WORK_DIR}/stdin.bin")
      execute_process(COMMAND ${tool} ${arguments} WORKING_DIRECTORY "${WORK_DIR}"
        INPUT_FILE "${WORK_DIR}/stdin.bin"
        RESULT_VARIABLE status OUTPUT_FILE "${out_file}" ERROR_FILE "${err_file}")
    else()
      execute_process(COMMAND ${tool} ${arguments} WORKING_DIRECTORY "${WORK_DIR}"
        INPUT_FILE /dev/null
        RESULT_VARIABLE status OUTPUT_FILE "${out_file}" ERROR_FILE "${err_file}")
    endif()
    if(NOT status STREQUAL EXPECT_STATUS)
      string(APPEND failures "exit status ${status}, expected ${EXPECT_STATUS}\n")
    endif()
  endif()

  file(READ "${out_file}" out_hex HEX)
  string(TOUPPER "${out_hex}" out_hex)
  # Read as hex: a text read loses the "\r".
  file(READ "${err_file}" err_hex HEX)
  if(err_hex MATCHES "^(..)*0d")
    string(APPEND failures "a line of stderr ends with \"\\r\\n\", not \"\\n\"\n")
  endif()
  file(READ "${err_file}" err)
  string(REPLACE "\r" "" err "${err}")
  if(DEFINED ENV_VARS)
    # The emulator's own shell warns of a locale that is not installed
    # (Wine takes the code page from its name all the same).
    string(REGEX REPLACE "bash: warning: setlocale: [^\n]*\n" "" err "${err}")
  endif()

  if(DEFINED EXPECT_STDOUT_HEX)
    string(TOUPPER "${EXPECT_STDOUT_HEX}" expected_hex)
    if(NOT out_hex STREQUAL expected_hex)
      string(APPEND failures "stdout ${out_hex}\n  expected ${expected_hex}\n")
    endif()
  endif()
  if(SAME_AS_INPUT OR DEFINED SAME_AS_ICONV)
    if(SAME_AS_INPUT)
      set(expected_file "${WORK_DIR}/stdin.bin")
    else()
      # glibc's iconv is the peer: what it makes of the input is expected.
      set(expected_file "${WORK_DIR}/iconv.bin")
      split_bar(iconv_args "${SAME_AS_ICONV}")
      execute_process(COMMAND iconv ${iconv_args} "${WORK_DIR}/stdin.bin"
        OUTPUT_FILE "${expected_file}" RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        string(APPEND failures "iconv ${iconv_args} failed\n")
      endif()
    endif()
    file(SIZE "${expected_file}" expected_size)
    file(SIZE "${out_file}" out_size)
    file(SHA256 "${expected_file}" expected_hash)
    file(SHA256 "${out_file}" out_hash)
    if(NOT out_hash STREQUAL expected_hash)
      string(APPEND failures "stdout (${out_size} bytes) differs from ${expected_file} (${expected_size} bytes)\n")
    endif()
    if(DEFINED EXPECT_MIN_SIZE AND expected_size LESS EXPECT_MIN_SIZE)
      string(APPEND failures "the input has only ${expected_size} bytes\n")
    endif()
  endif()
  if(DEFINED EXPECT_STDOUT_TEXT)
    file(READ "${out_file}" out_text)
    string(REPLACE "|" "\n" expected_text "${EXPECT_STDOUT_TEXT}")
    if(NOT expected_text STREQUAL "")
      string(APPEND expected_text "\n")
    endif()
    if(NOT out_text STREQUAL expected_text)
      string(APPEND failures "stdout:\n${out_text}  expected:\n${expected_text}")
    endif()
  endif()
  if(DEFINED EXPECT_STDERR)
    string(REPLACE "|" "\n" expected_err "${EXPECT_STDERR}")
    if(NOT expected_err STREQUAL "")
      string(APPEND expected_err "\n")
    endif()
    if(NOT err STREQUAL expected_err)
      string(APPEND failures "stderr:\n${err}  expected:\n${expected_err}")
    endif()
  endif()
  if(DEFINED EXPECT_STDERR_MATCH AND NOT err MATCHES "${EXPECT_STDERR_MATCH}")
    string(APPEND failures "stderr does not match /${EXPECT_STDERR_MATCH}/:\n${err}")
  endif()
  if(DEFINED EXPECT_LINES)
    # Lines of text output; an empty line counts.
    string(REGEX MATCHALL "0A" line_ends "${out_hex}")
    list(LENGTH line_ends lines)
    if(NOT lines EQUAL EXPECT_LINES)
      string(APPEND failures "${lines} lines on stdout, expected ${EXPECT_LINES}\n")
    endif()
  endif()

  # Files that the run wrote: name=hex of what each must hold afterwards.
  split_bar(expect_files "${EXPECT_FILES}")
  foreach(entry IN LISTS expect_files)
    string(FIND "${entry}" "=" eq)
    string(SUBSTRING "${entry}" 0 ${eq} name)
    math(EXPR start "${eq} + 1")
    string(SUBSTRING "${entry}" ${start} -1 hex)
    string(TOUPPER "${hex}" hex)
    if(NOT EXISTS "${WORK_DIR}/${name}")
      string(APPEND failures "${name} is missing\n")
    else()
      file(READ "${WORK_DIR}/${name}" file_hex HEX)
      string(TOUPPER "${file_hex}" file_hex)
      if(NOT file_hex STREQUAL hex)
        string(APPEND failures "${name} holds ${file_hex}\n  expected ${hex}\n")
      endif()
    endif()
  endforeach()
  # No temporary file of an output written in place is left behind.
  file(GLOB leftovers RELATIVE "${WORK_DIR}" "${WORK_DIR}/.wrenfold-conv-*")
  list(FILTER leftovers INCLUDE REGEX "^\\.wrenfold-conv-[0-9]+-[0-9]+(\\.original|\\.replacing)?$")
  if(leftovers)
    string(APPEND failures "left behind: ${leftovers}\n")
  endif()

  if(NOT failures STREQUAL "")
    get_filename_component(tool_name "${TOOL}" NAME_WE)
    message(FATAL_ERROR "${tool_name} ${ARGS}${STAGES}\n${failures}")
  endif()
  file(REMOVE_RECURSE "${WORK_DIR}")
  return()
endif()

# wrenfold_conv_test(NAME [ARGS arg...] [INPUT hex] [LARGE_INPUT] [PIPE]
#                    [FILES name=hex...] [STATUS n] [STDOUT hex] [AFTER name=hex...]
#                    [STDERR line...] [STDOUT_TEXT line...] [STDERR_MATCH regex] [LINES n]
#                    [STAGES "a,b,c"...] [SAME_AS_INPUT] [SAME_AS_ICONV arg...]
#                    [MIN_SIZE bytes] [ENV name=value...] [DIRS folder...])
#                    [TOOL target]
# TOOL wrenfold-iconv runs that tool instead, as iconv-tool.NAME.
function(wrenfold_conv_test name)
  cmake_parse_arguments(PARSE_ARGV 1 T "LARGE_INPUT;PIPE;SAME_AS_INPUT"
    "INPUT;STATUS;STDOUT;STDERR_MATCH;LINES;MIN_SIZE;TOOL" "ARGS;FILES;STDERR;STDOUT_TEXT;STAGES;SAME_AS_ICONV;AFTER;ENV;DIRS")
  string(JOIN "|" emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  set(tool_target wrenfold-conv)
  set(test_group conv-tool)
  if(DEFINED T_TOOL)
    set(tool_target ${T_TOOL})
    set(test_group iconv-tool)
  endif()
  set(defines "-DTOOL=$<TARGET_FILE:${tool_target}>" "-DEMULATOR=${emulator}"
    "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/${test_group}/${name}")
  if(DEFINED T_ARGS)
    string(JOIN "|" args ${T_ARGS})
    list(APPEND defines "-DARGS=${args}")
  endif()
  if(DEFINED T_STATUS)
    list(APPEND defines "-DEXPECT_STATUS=${T_STATUS}")
  endif()
  if(DEFINED T_INPUT)
    list(APPEND defines "-DINPUT_HEX=${T_INPUT}")
  endif()
  if(T_LARGE_INPUT)
    list(APPEND defines "-DLARGE_INPUT=ON")
  endif()
  if(T_PIPE)
    list(APPEND defines "-DINPUT_VIA=pipe")
  endif()
  if(T_SAME_AS_INPUT)
    list(APPEND defines "-DSAME_AS_INPUT=ON")
  endif()
  foreach(key FILES STAGES SAME_AS_ICONV DIRS)
    if(DEFINED T_${key})
      string(JOIN "|" joined ${T_${key}})
      list(APPEND defines "-D${key}=${joined}")
    endif()
  endforeach()
  if(DEFINED T_ENV)
    string(JOIN "|" joined ${T_ENV})
    list(APPEND defines "-DENV_VARS=${joined}")
  endif()
  if(DEFINED T_AFTER)
    string(JOIN "|" joined ${T_AFTER})
    list(APPEND defines "-DEXPECT_FILES=${joined}")
  endif()
  if(DEFINED T_STDOUT OR "STDOUT" IN_LIST T_KEYWORDS_MISSING_VALUES)
    list(APPEND defines "-DEXPECT_STDOUT_HEX=${T_STDOUT}")
  endif()
  if(DEFINED T_STDOUT_TEXT)
    string(JOIN "|" stdout_text ${T_STDOUT_TEXT})
    list(APPEND defines "-DEXPECT_STDOUT_TEXT=${stdout_text}")
  endif()
  if(DEFINED T_STDERR OR "STDERR" IN_LIST T_KEYWORDS_MISSING_VALUES)
    string(JOIN "|" stderr ${T_STDERR})
    list(APPEND defines "-DEXPECT_STDERR=${stderr}")
  endif()
  foreach(key STDERR_MATCH LINES MIN_SIZE)
    if(DEFINED T_${key})
      list(APPEND defines "-DEXPECT_${key}=${T_${key}}")
    endif()
  endforeach()
  add_test(NAME ${test_group}.${name}
    COMMAND ${CMAKE_COMMAND} ${defines} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
endfunction()

# A conversion, with line ends, CR and Ctrl-Z passing through unchanged both
# ways (binary standard streams on Windows).
wrenfold_conv_test(iso-8859-2-to-utf-8 ARGS -f ISO-8859-2 -t utf-8
  INPUT 50F8ED6C69B90D0A1A0AAE6C75BB
  STATUS 0 STDOUT 50C599C3AD6C69C5A10D0A1A0AC5BD6C75C5A5 STDERR)
wrenfold_conv_test(utf-8-to-widestring ARGS -f utf-8 -t widestring
  INPUT 41C3A9E282AC00 STATUS 0 STDOUT 4100E900AC200000 STDERR)
# The error stops the conversion; what came before it is written.
wrenfold_conv_test(utf-8-error ARGS -f utf-8 -t iso-8859-1
  INPUT 616263FF646566 STATUS 1 STDOUT 616263
  STDERR "wrenfold-conv: -: byte 3: Illegar UTF-8 character beginning with #xFF")
wrenfold_conv_test(utf-8-overlong ARGS -f utf-8 -t utf-8
  INPUT 41C080 STATUS 1 STDOUT 41
  STDERR "wrenfold-conv: -: byte 1: Illegal character")
wrenfold_conv_test(utf-8-cut-short ARGS -f utf-8 -t utf-8
  INPUT 41E282 STATUS 1 STDOUT 41
  STDERR "wrenfold-conv: -: byte 1: Unexpected end of input")
wrenfold_conv_test(widestring-odd-byte ARGS -f widestring -t utf-8
  INPUT 410042 STATUS 1 STDOUT 41
  STDERR "wrenfold-conv: -: byte 2: Unexpected end of input")
# The single-byte readers give no reason; the tool names the byte and key.
wrenfold_conv_test(single-byte-error ARGS -f CP-1250 -t utf-8
  INPUT 61886200 STATUS 1 STDOUT 61
  STDERR "wrenfold-conv: -: byte 1: byte 0x88 has no character in cp-1250")
# -c reports every failure, skips what the failing read consumed, goes on.
# A last line says what was lost.
wrenfold_conv_test(keep-going ARGS -c -f utf-8 -t iso-8859-1
  INPUT 616263FF6465F09F988066 STATUS 1 STDOUT 616263646566
  STDERR "wrenfold-conv: -: byte 3: Illegar UTF-8 character beginning with #xFF"
         "wrenfold-conv: -: byte 6: Illegal character"
         "wrenfold-conv: -: byte 7: Illegar UTF-8 character beginning with #x9F"
         "wrenfold-conv: -: byte 8: Illegar UTF-8 character beginning with #x98"
         "wrenfold-conv: -: byte 9: Illegar UTF-8 character beginning with #x80"
         "wrenfold-conv: skipped 5 undecodable sequences, dropped 0 unencodable characters")
wrenfold_conv_test(keep-going-single-byte ARGS -f windows-1250 -t utf-8 -c
  INPUT 0041818300 STATUS 1 STDOUT 41
  STDERR "wrenfold-conv: -: byte 0: byte 0x00 has no character in windows-1250"
         "wrenfold-conv: -: byte 2: byte 0x81 has no character in windows-1250"
         "wrenfold-conv: -: byte 3: byte 0x83 has no character in windows-1250"
         "wrenfold-conv: -: byte 4: byte 0x00 has no character in windows-1250"
         "wrenfold-conv: skipped 4 undecodable sequences, dropped 0 unencodable characters")
# A character the target cannot represent is an error, not a silent drop.
wrenfold_conv_test(cannot-encode ARGS -f utf-8 -t iso-8859-1
  INPUT 78E282AC79 STATUS 1 STDOUT 78
  STDERR "wrenfold-conv: -: byte 1: cannot encode U+20AC")
wrenfold_conv_test(cannot-encode-keep-going ARGS -f utf-8 -t iso-8859-1 -c
  INPUT 78E282AC79C5BD STATUS 1 STDOUT 7879
  STDERR "wrenfold-conv: -: byte 1: cannot encode U+20AC" "wrenfold-conv: -: byte 5: cannot encode U+017D"
         "wrenfold-conv: skipped 0 undecodable sequences, dropped 2 unencodable characters")
# Both kinds, counted apart; and a clean run says that nothing was lost.
wrenfold_conv_test(keep-going-counts-both ARGS -c -f utf-8 -t iso-8859-1
  INPUT E282AC41FF42E282AC STATUS 1 STDOUT 4142
  STDERR "wrenfold-conv: -: byte 0: cannot encode U+20AC"
         "wrenfold-conv: -: byte 4: Illegar UTF-8 character beginning with #xFF"
         "wrenfold-conv: -: byte 6: cannot encode U+20AC"
         "wrenfold-conv: skipped 1 undecodable sequences, dropped 2 unencodable characters")
# Nothing lost, nothing to say.
wrenfold_conv_test(keep-going-clean ARGS -c -f utf-8 -t iso-8859-1 INPUT 41C3A9 STATUS 0 STDOUT 41E9 STDERR)
# The first 10 failures of each input, then how many more it had; the
# count covers them all.
set(twelve_failures "")
set(twelve_lines "")
foreach(i RANGE 11)
  string(APPEND twelve_failures "41FF")
  math(EXPR offset "2 * ${i} + 1")
  if(i LESS 10)
    list(APPEND twelve_lines "wrenfold-conv: -: byte ${offset}: Illegar UTF-8 character beginning with #xFF")
  endif()
  list(APPEND all_twelve_lines "wrenfold-conv: -: byte ${offset}: Illegar UTF-8 character beginning with #xFF")
endforeach()
wrenfold_conv_test(keep-going-first-ten ARGS -c -f utf-8 -t iso-8859-1 INPUT ${twelve_failures}
  STATUS 1 STDOUT 414141414141414141414141
  STDERR ${twelve_lines} "wrenfold-conv: -: 2 more failures not shown (--all-errors shows every one)"
         "wrenfold-conv: skipped 12 undecodable sequences, dropped 0 unencodable characters")
wrenfold_conv_test(keep-going-all-errors ARGS -c --all-errors -f utf-8 -t iso-8859-1 INPUT ${twelve_failures}
  STATUS 1 STDOUT 414141414141414141414141
  STDERR ${all_twelve_lines} "wrenfold-conv: skipped 12 undecodable sequences, dropped 0 unencodable characters")
# Each input has its own ten.
set(per_input_lines "")
foreach(i RANGE 9)
  math(EXPR offset "2 * ${i} + 1")
  list(APPEND per_input_lines "wrenfold-conv: one.bin: byte ${offset}: Illegar UTF-8 character beginning with #xFF")
endforeach()
list(APPEND per_input_lines "wrenfold-conv: one.bin: 2 more failures not shown (--all-errors shows every one)")
set(eleven_euros "")
foreach(i RANGE 10)
  string(APPEND eleven_euros "E282AC")
  if(i LESS 10)
    math(EXPR offset "3 * ${i}")
    list(APPEND per_input_lines "wrenfold-conv: two.bin: byte ${offset}: cannot encode U+20AC")
  endif()
endforeach()
wrenfold_conv_test(keep-going-ten-per-input ARGS -c -f utf-8 -t iso-8859-1 one.bin two.bin
  FILES one.bin=${twelve_failures} two.bin=${eleven_euros}42
  STATUS 1 STDOUT 41414141414141414141414142
  STDERR ${per_input_lines} "wrenfold-conv: two.bin: 1 more failures not shown (--all-errors shows every one)"
         "wrenfold-conv: skipped 12 undecodable sequences, dropped 11 unencodable characters")
# -s: no failure reported; what -c lost is still counted, and the status
# still says so.
wrenfold_conv_test(keep-going-silent ARGS -c -s -f utf-8 -t iso-8859-1 INPUT ${twelve_failures}E282AC
  STATUS 1 STDOUT 414141414141414141414141
  STDERR "wrenfold-conv: skipped 12 undecodable sequences, dropped 1 unencodable characters")
wrenfold_conv_test(silent-long ARGS --silent -f utf-8 -t iso-8859-1 INPUT 41FF42 STATUS 1 STDOUT 41 STDERR)
wrenfold_conv_test(silent-clean ARGS -s -c -f utf-8 -t iso-8859-1 INPUT 41C3A9 STATUS 0 STDOUT 41E9 STDERR)
# -s says nothing of conversions, but an input that cannot be read is
# still reported.
wrenfold_conv_test(silent-missing-file ARGS -s -c -f utf-8 -t utf-8 no-such-file.bin
  STATUS 1 STDOUT "" STDERR_MATCH "^wrenfold-conv: no-such-file\\.bin: cannot open")
wrenfold_conv_test(char-refs ARGS -f utf-8 -t iso-8859-1 --char-refs
  INPUT 78E282AC79 STATUS 0 STDOUT 78262378323041433B79 STDERR)
# Zero is a character of these charsets.
wrenfold_conv_test(nul-passes ARGS -f utf-8 -t cp-1250
  INPUT 00 STATUS 0 STDOUT 88 STDERR)
# Each file has its own reader and offsets; one writer serves them all.
wrenfold_conv_test(files-in-turn ARGS -c -f utf-8 -t utf-8 one.bin two.bin
  FILES one.bin=61C3 two.bin=A962 STATUS 1 STDOUT 6162
  STDERR "wrenfold-conv: one.bin: byte 1: Unexpected end of input"
         "wrenfold-conv: two.bin: byte 0: Illegar UTF-8 character beginning with #xA9"
         "wrenfold-conv: skipped 2 undecodable sequences, dropped 0 unencodable characters")
wrenfold_conv_test(stops-at-first-file ARGS -f utf-8 -t utf-8 one.bin two.bin
  FILES one.bin=61FF62 two.bin=63 STATUS 1 STDOUT 61
  STDERR "wrenfold-conv: one.bin: byte 1: Illegar UTF-8 character beginning with #xFF")
wrenfold_conv_test(file-and-stdin ARGS -f iso-8859-1 -t utf-8 one.bin - one.bin
  FILES one.bin=E9 INPUT 41 STATUS 0 STDOUT C3A941C3A9 STDERR)
wrenfold_conv_test(missing-file ARGS -f utf-8 -t utf-8 no-such-file.bin
  STATUS 1 STDOUT "" STDERR_MATCH "^wrenfold-conv: no-such-file\\.bin: cannot open")
# Every input is tried: one that cannot be read is reported in one line,
# in the same words natively and under Wine, and the next one converted;
# the status says that something was not.
wrenfold_conv_test(every-input-tried ARGS -f iso-8859-1 -t utf-8 no-such-file.bin folder one.bin - two.bin
  FILES one.bin=E9 two.bin=FC DIRS folder INPUT 41 STATUS 1 STDOUT C3A941C3BC
  STDERR "wrenfold-conv: no-such-file.bin: cannot open: No such file or directory"
         "wrenfold-conv: folder: is a directory")
wrenfold_conv_test(directory-with-c ARGS -c -f iso-8859-1 -t utf-8 one.bin folder FILES one.bin=E9 DIRS folder
  STATUS 1 STDOUT C3A9 STDERR "wrenfold-conv: folder: is a directory")
wrenfold_conv_test(directory-in-place ARGS -f iso-8859-1 -t utf-8 -o one.bin one.bin folder
  FILES one.bin=E9 DIRS folder STATUS 1 STDOUT ""
  STDERR "wrenfold-conv: folder: is a directory" "wrenfold-conv: one.bin: left as it was, since the run failed"
  AFTER one.bin=E9)
wrenfold_conv_test(unknown-from ARGS -f latin11 -t utf-8 INPUT 41
  STATUS 2 STDOUT "" STDERR "wrenfold-conv: unknown charset 'latin11'")
# A name that only the standard family has says so.
wrenfold_conv_test(unknown-to ARGS -f utf-8 -t UTF-16 INPUT 41
  STATUS 2 STDOUT "" STDERR "wrenfold-conv: 'UTF-16' is a standard charset: use -S")
# Usage errors: one line that names the argument, and status 2.
# Without -f or -t, the locale's charset, as iconv takes it: natively
# nl_langinfo(CODESET), on Windows the ANSI code page (Wine takes it from
# the locale, installed or not).
if(WIN32)
  wrenfold_conv_test(no-source-is-the-locales ARGS -t utf-8 ENV LC_ALL=pl_PL.UTF-8
    INPUT 8A STATUS 0 STDOUT C5A0 STDERR)
  wrenfold_conv_test(no-target ARGS -f utf-8 ENV LC_ALL=ja_JP.UTF-8 INPUT 41 STATUS 2 STDOUT ""
    STDERR "wrenfold-conv: -t TO is missing, and the locale's charset, 'cp932', is not one that -l lists (see wrenfold-conv -h)")
  wrenfold_conv_test(no-arguments ENV LC_ALL=ja_JP.UTF-8 STATUS 2 STDOUT ""
    STDERR "wrenfold-conv: -f FROM is missing, and the locale's charset, 'cp932', is not one that -l lists (see wrenfold-conv -h)")
else()
  wrenfold_conv_test(no-source-is-the-locales ARGS -t iso-8859-2 ENV LC_ALL=C.UTF-8
    INPUT C5BD STATUS 0 STDOUT AE STDERR)
  # The C locale's ANSI_X3.4-1968 is us-ascii, whose table is iso-8859-1's.
  wrenfold_conv_test(no-target ARGS -f utf-8 ENV LC_ALL=C INPUT C3A9 STATUS 0 STDOUT E9 STDERR)
  wrenfold_conv_test(no-arguments ENV LC_ALL=C STATUS 0 STDOUT "" STDERR)
endif()
wrenfold_conv_test(unknown-option ARGS -f utf-8 -t utf-8 -x STATUS 2 STDOUT ""
  STDERR "wrenfold-conv: -x: unknown option (see wrenfold-conv -h)")
wrenfold_conv_test(unknown-letter-among-others ARGS -cx -f utf-8 -t utf-8 STATUS 2 STDOUT ""
  STDERR "wrenfold-conv: -x (in -cx): unknown option (see wrenfold-conv -h)")
wrenfold_conv_test(unknown-long-option ARGS --from=utf-8 -t utf-8 STATUS 2 STDOUT ""
  STDERR "wrenfold-conv: --from: unknown option (see wrenfold-conv -h)")
wrenfold_conv_test(flag-with-a-value ARGS --silent=yes -f utf-8 -t utf-8 STATUS 2 STDOUT ""
  STDERR "wrenfold-conv: --silent: takes no value (see wrenfold-conv -h)")
wrenfold_conv_test(long-option-without-value ARGS -f utf-8 --to-code STATUS 2 STDOUT ""
  STDERR "wrenfold-conv: --to-code: needs a charset name (see wrenfold-conv -h)")

# iconv's command line: values joined to their letter, long options with =
# or a space, letters together, //IGNORE as -c; //TRANSLIT is refused.
wrenfold_conv_test(iconv-joined-values ARGS -fISO-8859-2 -tUTF-8 INPUT AE STATUS 0 STDOUT C5BD STDERR)
wrenfold_conv_test(iconv-long-options ARGS --from-code=ISO_8859-2:1987 --to-code=utf8 INPUT AE
  STATUS 0 STDOUT C5BD STDERR)
wrenfold_conv_test(iconv-long-options-spaced ARGS --from-code l2 --to-code UTF-16LE INPUT AE
  STATUS 0 STDOUT 7D01 STDERR)
wrenfold_conv_test(iconv-output ARGS -f latin1 -t utf-8 --output=out.bin in.bin FILES in.bin=E9
  STATUS 0 STDOUT "" STDERR AFTER out.bin=C3A9)
wrenfold_conv_test(iconv-output-joined ARGS -f latin1 -t utf-8 -oout.bin in.bin FILES in.bin=E9
  STATUS 0 STDOUT "" STDERR AFTER out.bin=C3A9)
wrenfold_conv_test(iconv-letters-together ARGS -cs -f utf-8 -t iso-8859-1 INPUT 78E282AC79 STATUS 1 STDOUT 7879
  STDERR "wrenfold-conv: skipped 0 undecodable sequences, dropped 1 unencodable characters")
wrenfold_conv_test(iconv-ignore ARGS -f utf-8 -t ISO-8859-1//IGNORE INPUT 78E282AC79 STATUS 1 STDOUT 7879
  STDERR "wrenfold-conv: -: byte 1: cannot encode U+20AC"
         "wrenfold-conv: skipped 0 undecodable sequences, dropped 1 unencodable characters")
# (The message holds "&#xHHHH;", whose ";" would split a CMake list.)
wrenfold_conv_test(iconv-translit ARGS -f utf-8 -t latin1//TRANSLIT INPUT 41 STATUS 2 STDOUT ""
  STDERR_MATCH "^wrenfold-conv: -t latin1//TRANSLIT: //TRANSLIT is not supported. --char-refs writes what TO cannot represent as &#xHHHH., and -c leaves it out \\(see wrenfold-conv -h\\)\n$")
wrenfold_conv_test(iconv-translit-ignore ARGS -f utf-8 -t latin1//TRANSLIT//IGNORE INPUT 41 STATUS 2 STDOUT ""
  STDERR_MATCH "//TRANSLIT is not supported")
wrenfold_conv_test(iconv-unknown-suffix ARGS -f utf-8 -t latin1//FOO INPUT 41 STATUS 2 STDOUT ""
  STDERR "wrenfold-conv: -t latin1//FOO: unknown suffix //FOO (see wrenfold-conv -h)")
wrenfold_conv_test(iconv-empty-suffix ARGS -f utf-8// -t latin1 INPUT C3A9 STATUS 0 STDOUT E9 STDERR)
wrenfold_conv_test(output-without-name ARGS -f utf-8 -t utf-8 -o STATUS 2 STDOUT ""
  STDERR "wrenfold-conv: -o: needs a file name (see wrenfold-conv -h)")
wrenfold_conv_test(list-with-more ARGS -l -c STATUS 2 STDOUT ""
  STDERR "wrenfold-conv: -l: takes no other arguments (see wrenfold-conv -h)")
# Bundled with another letter, a stand-alone option is still not alone.
wrenfold_conv_test(help-bundled ARGS -ch STATUS 2 STDOUT ""
  STDERR "wrenfold-conv: -h: takes no other arguments (see wrenfold-conv -h)")
wrenfold_conv_test(list-bundled ARGS -lc STATUS 2 STDOUT ""
  STDERR "wrenfold-conv: -l: takes no other arguments (see wrenfold-conv -h)")

# Names as people write them: without case, '-', '_' and spaces, and the
# documented aliases; the registry's own keys as they are.
wrenfold_conv_test(names-folded ARGS -f " ISO_8859 2" -t UTF8 INPUT AEF8 STATUS 0 STDOUT C5BDC599 STDERR)
wrenfold_conv_test(names-aliases ARGS -f LATIN10 -t utf-16le INPUT A4A5 STATUS 0 STDOUT AC201E20 STDERR)
wrenfold_conv_test(names-alias-folded ARGS -f Latin-5 -t UTF_16LE INPUT D0FD STATUS 0 STDOUT 1E013101 STDERR)
wrenfold_conv_test(names-ascii ARGS -f utf-8 -t ascii INPUT 41 STATUS 0 STDOUT 41 STDERR)
wrenfold_conv_test(names-windows ARGS -f Windows1250 -t cp1250 INPUT 8A9A STATUS 0 STDOUT 8A9A STDERR)
# The empty name is the registry's empty key (iso-8859-1's table); a name
# made only of separators is no name at all.
wrenfold_conv_test(names-empty-key ARGS -f <empty> -t utf-8 INPUT E9 STATUS 0 STDOUT C3A9 STDERR)
wrenfold_conv_test(names-only-separators ARGS -f - -t utf-8 INPUT E9 STATUS 2 STDOUT ""
  STDERR "wrenfold-conv: unknown charset '-'")
wrenfold_conv_test(names-only-spaces ARGS -f utf-8 -t " _-" INPUT 41 STATUS 2 STDOUT ""
  STDERR "wrenfold-conv: unknown charset ' _-'")
wrenfold_conv_test(names-utf-16-is-not-an-alias ARGS -f utf-8 -t utf16 INPUT 41 STATUS 2 STDOUT ""
  STDERR "wrenfold-conv: 'utf16' is a standard charset: use -S")

# Every key in key order, each with its aliases; the empty key as ''.
set(list_lines
  "''"
  "cp-1250       cp1250"
  "iso-8859-1    latin1 l1 ISO_8859-1:1987 iso-ir-100 IBM819 CP819 csISOLatin1"
  "iso-8859-10   latin6 l6 ISO_8859-10:1992 iso-ir-157 csISOLatin6"
  "iso-8859-11"
  "iso-8859-13   latin7 l7"
  "iso-8859-14   latin8 l8 ISO_8859-14:1998 iso-ir-199 iso-celtic"
  "iso-8859-15   latin9"
  "iso-8859-16   latin10 l10 ISO_8859-16:2001 iso-ir-226"
  "iso-8859-2    latin2 l2 ISO_8859-2:1987 iso-ir-101 csISOLatin2"
  "iso-8859-3    latin3 l3 ISO_8859-3:1988 iso-ir-109 csISOLatin3"
  "iso-8859-4    latin4 l4 ISO_8859-4:1988 iso-ir-110 csISOLatin4"
  "iso-8859-5    cyrillic ISO_8859-5:1988 iso-ir-144 csISOLatinCyrillic"
  "iso-8859-6    arabic ISO_8859-6:1987 iso-ir-127 ECMA-114 ASMO-708 csISOLatinArabic"
  "iso-8859-7    greek greek8 ISO_8859-7:1987 iso-ir-126 ELOT_928 ECMA-118 csISOLatinGreek"
  "iso-8859-8    hebrew ISO_8859-8:1988 iso-ir-138 csISOLatinHebrew"
  "iso-8859-9    latin5 l5 ISO_8859-9:1989 iso-ir-148 csISOLatin5"
  "us-ascii      ascii ANSI_X3.4-1968 ANSI_X3.4-1986 ISO_646.irv:1991 ISO646-US iso-ir-6 us IBM367 cp367 csASCII 646"
  "utf-7"
  "utf-8         utf8"
  "widestring    utf-16le"
  "windows-1250  windows1250")
set(list_hex "")
foreach(line IN LISTS list_lines)
  string(HEX "${line}" line_hex)
  string(APPEND list_hex "${line_hex}0A")
endforeach()
wrenfold_conv_test(list ARGS -l STATUS 0 LINES 22 STDERR STDOUT ${list_hex})
wrenfold_conv_test(list-long ARGS --list STATUS 0 LINES 22 STDERR STDOUT ${list_hex})
# -S -l: the standard keys, each with the aliases that lead to it there
# ("utf-16le" is a key of its own; the WHATWG labels are not aliases).
set(standard_list_lines
  "''"
  "big5          csBig5 cn-big5 big-five"
  "cp-1250       cp1250"
  "euc-jp        Extended_UNIX_Code_Packed_Format_for_Japanese csEUCPkdFmtJapanese ujis"
  "euc-kr        csEUCKR"
  "gb18030       csGB18030"
  "gbk           CP936 MS936 windows-936 csGBK"
  "ibm437        cp437 437 csPC8CodePage437"
  "ibm850        cp850 850 csPC850Multilingual"
  "ibm852        cp852 852 csPCp852"
  "ibm866        cp866 866 csIBM866"
  "iso-2022-jp   csISO2022JP"
  "iso-8859-1    latin1 l1 ISO_8859-1:1987 iso-ir-100 IBM819 CP819 csISOLatin1"
  "iso-8859-10   latin6 l6 ISO_8859-10:1992 iso-ir-157 csISOLatin6"
  "iso-8859-11"
  "iso-8859-13   latin7 l7"
  "iso-8859-14   latin8 l8 ISO_8859-14:1998 iso-ir-199 iso-celtic"
  "iso-8859-15   latin9"
  "iso-8859-16   latin10 l10 ISO_8859-16:2001 iso-ir-226"
  "iso-8859-2    latin2 l2 ISO_8859-2:1987 iso-ir-101 csISOLatin2"
  "iso-8859-3    latin3 l3 ISO_8859-3:1988 iso-ir-109 csISOLatin3"
  "iso-8859-4    latin4 l4 ISO_8859-4:1988 iso-ir-110 csISOLatin4"
  "iso-8859-5    cyrillic ISO_8859-5:1988 iso-ir-144 csISOLatinCyrillic"
  "iso-8859-6    arabic ISO_8859-6:1987 iso-ir-127 ECMA-114 ASMO-708 csISOLatinArabic"
  "iso-8859-7    greek greek8 ISO_8859-7:1987 iso-ir-126 ELOT_928 ECMA-118 csISOLatinGreek"
  "iso-8859-8    hebrew ISO_8859-8:1988 iso-ir-138 csISOLatinHebrew"
  "iso-8859-8-i  csISO88598I"
  "iso-8859-9    latin5 l5 ISO_8859-9:1989 iso-ir-148 csISOLatin5"
  "koi8-r        csKOI8R koi8"
  "koi8-u        csKOI8U"
  "macintosh     mac csMacintosh"
  "shift_jis     MS_Kanji csShiftJIS sjis"
  "tis-620       TIS620-0 TIS620.2529-1 TIS620.2533-0 csTIS620"
  "us-ascii      ascii ANSI_X3.4-1968 ANSI_X3.4-1986 ISO_646.irv:1991 ISO646-US iso-ir-6 us IBM367 cp367 csASCII 646"
  "utf-16"
  "utf-16be"
  "utf-16le"
  "utf-32        csUTF32"
  "utf-32be      csUTF32BE"
  "utf-32le      csUTF32LE"
  "utf-7"
  "utf-8         utf8"
  "widestring"
  "windows-1250  windows1250"
  "windows-1251  cp1251 MS-CYRL cswindows1251"
  "windows-1252  cp1252 MS-ANSI cswindows1252"
  "windows-1253  cp1253 MS-GREEK cswindows1253"
  "windows-1254  cp1254 MS-TURK cswindows1254"
  "windows-1255  cp1255 MS-HEBR cswindows1255"
  "windows-1256  cp1256 MS-ARAB cswindows1256"
  "windows-1257  cp1257 WINBALTRIM cswindows1257"
  "windows-1258  cp1258 cswindows1258"
  "windows-874   cp874 cswindows874"
  "x-cp1250"
  "x-mac-cyrillic"
  "x-user-defined")
set(standard_list_hex "")
foreach(line IN LISTS standard_list_lines)
  string(HEX "${line}" line_hex)
  string(APPEND standard_list_hex "${line_hex}0A")
endforeach()
wrenfold_conv_test(standard-list ARGS -S -l STATUS 0 LINES 56 STDERR STDOUT ${standard_list_hex})
wrenfold_conv_test(standard-list-long ARGS --list --standard STATUS 0 LINES 56 STDERR STDOUT ${standard_list_hex})
# --web-labels: the WHATWG Encoding Standard's meaning of a label; by default
# iconv's. latin1's 0x80 is U+0080 to iconv and the Euro sign to a browser;
# a label only the Standard has names nothing without it.
wrenfold_conv_test(web-labels ARGS -S --web-labels -f latin1 -t utf-8 INPUT 80 STATUS 0 STDOUT E282AC STDERR)
wrenfold_conv_test(web-labels-not-by-default ARGS -S -f latin1 -t utf-8 INPUT 80 STATUS 0 STDOUT C280 STDERR)
wrenfold_conv_test(web-labels-gb2312 ARGS -S --web-labels -f gb2312 -t utf-8 INPUT B0A1 STATUS 0 STDOUT E5958A STDERR)
wrenfold_conv_test(web-labels-without-s ARGS --web-labels -f latin1 -t utf-8 INPUT 80 STATUS 2 STDOUT ""
  STDERR "wrenfold-conv: --web-labels: goes with -S (the labels name standard charsets) (see wrenfold-conv -h)")
wrenfold_conv_test(standard-list-with-more ARGS -S -l -c STATUS 2 STDOUT ""
  STDERR "wrenfold-conv: -l: takes no other arguments (see wrenfold-conv -h)")
# UTF-7: the run state across reads, its failures with the offset where the
# failing read began, and reads that give no unit.
wrenfold_conv_test(utf-7-hi-mom PIPE ARGS -f utf-7 -t utf-8
  INPUT 4869204D6F6D202D2B4A6A6F2D2D21 STATUS 0 STDOUT 4869204D6F6D202DE298BA2D21 STDERR)
wrenfold_conv_test(utf-8-to-utf-7 ARGS -f utf-8 -t UTF-7
  INPUT C3A920612B62E697A5E69CACE8AA9E2C
  STATUS 0 STDOUT 2B414F6B4120612B2D622B5A65566E4C497165414377412D STDERR)
wrenfold_conv_test(utf-7-invalid ARGS -f utf-7 -t utf-8
  INPUT 612B2162 STATUS 1 STDOUT 61
  STDERR "wrenfold-conv: -: byte 1: Invalid utf7 sequence")
wrenfold_conv_test(utf-7-keep-going ARGS -c -f utf-7 -t utf-8
  INPUT 612B21622B41472D632B414745415951412D64 STATUS 1 STDOUT 6162636164
  STDERR "wrenfold-conv: -: byte 1: Invalid utf7 sequence"
         "wrenfold-conv: -: byte 4: Invalid utf7 sequence"
         "wrenfold-conv: -: byte 14: Invalid utf7 sequence"
         "wrenfold-conv: skipped 3 undecodable sequences, dropped 0 unencodable characters")
wrenfold_conv_test(utf-7-odd-run-at-the-end ARGS -f utf-7 -t utf-8
  INPUT 782B4147 STATUS 1 STDOUT 78
  STDERR "wrenfold-conv: -: byte 1: Invalid utf7 sequence")
wrenfold_conv_test(utf-7-bare-plus-at-the-end ARGS -f utf-7 -t utf-8
  INPUT 782B STATUS 1 STDOUT 78
  STDERR "wrenfold-conv: -: byte 1: Invalid utf7 sequence")
# A decoded U+0000 and a byte 0 give no unit; nothing is written for them.
wrenfold_conv_test(utf-7-nul-gives-nothing ARGS -f utf-7 -t widestring
  INPUT 2B4141412D610062 STATUS 0 STDOUT 61006200 STDERR)
wrenfold_conv_test(large-utf-7-round-trip LARGE_INPUT
  STAGES "-f,utf-8,-t,utf-7" "-f,utf-7,-t,widestring" "-f,widestring,-t,utf-8"
  SAME_AS_INPUT STDERR MIN_SIZE 300000)
wrenfold_conv_test(help ARGS -h STATUS 0 STDERR)
string(HEX "wrenfold-conv ${PROJECT_VERSION}\n" version_hex)
wrenfold_conv_test(version ARGS --version STATUS 0 STDERR STDOUT ${version_hex})

# -o FILE: written from its start; when FILE is also an input, replaced
# only after a successful run, through a file beside it.
wrenfold_conv_test(output-file ARGS -f iso-8859-1 -t utf-8 -o out.bin in.bin
  FILES in.bin=E90A out.bin=414141414141 STATUS 0 STDOUT "" STDERR AFTER out.bin=C3A90A in.bin=E90A)
wrenfold_conv_test(output-file-after-a-failure ARGS -f utf-8 -t utf-8 -o out.bin in.bin
  FILES in.bin=61FF62 STATUS 1 STDOUT ""
  STDERR "wrenfold-conv: in.bin: byte 1: Illegar UTF-8 character beginning with #xFF" AFTER out.bin=61)
wrenfold_conv_test(output-dash-is-standard-output ARGS -f iso-8859-1 -t utf-8 -o - INPUT E9
  STATUS 0 STDOUT C3A9 STDERR)
wrenfold_conv_test(in-place ARGS -f iso-8859-1 -t utf-8 -o note.txt note.txt
  FILES note.txt=4772FCDF650A STATUS 0 STDOUT "" STDERR AFTER note.txt=4772C3BCC39F650A)
wrenfold_conv_test(in-place-among-inputs ARGS -f iso-8859-1 -t utf-8 -o b.bin a.bin b.bin
  FILES a.bin=E9 b.bin=FC STATUS 0 STDOUT "" STDERR AFTER a.bin=E9 b.bin=C3A9C3BC)
wrenfold_conv_test(in-place-through-another-path ARGS -f iso-8859-1 -t utf-8 -o ./note.txt note.txt
  FILES note.txt=E9 STATUS 0 STDOUT "" STDERR AFTER note.txt=C3A9)
wrenfold_conv_test(in-place-from-standard-input ARGS -f iso-8859-1 -t utf-8 -o stdin.bin
  INPUT E9FC STATUS 0 STDOUT "" STDERR AFTER stdin.bin=C3A9C3BC)
wrenfold_conv_test(in-place-failure-leaves-it ARGS -f utf-8 -t iso-8859-1 -o note.txt note.txt
  FILES note.txt=61FF62 STATUS 1 STDOUT ""
  STDERR "wrenfold-conv: note.txt: byte 1: Illegar UTF-8 character beginning with #xFF"
         "wrenfold-conv: note.txt: left as it was, since the run failed"
  AFTER note.txt=61FF62)
# With -c, what cannot be converted was asked to be left out: the file is
# replaced, and the count and the status still say what was lost.
wrenfold_conv_test(in-place-lossy-run-replaces-it ARGS -c -f utf-8 -t iso-8859-1 -o note.txt note.txt
  FILES note.txt=61E282AC62 STATUS 1 STDOUT ""
  STDERR "wrenfold-conv: note.txt: byte 1: cannot encode U+20AC"
         "wrenfold-conv: skipped 0 undecodable sequences, dropped 1 unencodable characters"
  AFTER note.txt=6162)
# An input that could not be read leaves the file, -c or not.
wrenfold_conv_test(in-place-lossy-run-with-a-missing-input ARGS -c -f utf-8 -t iso-8859-1 -o note.txt note.txt gone.txt
  FILES note.txt=61E282AC62 STATUS 1 STDOUT ""
  STDERR "wrenfold-conv: note.txt: byte 1: cannot encode U+20AC"
         "wrenfold-conv: gone.txt: cannot open: No such file or directory"
         "wrenfold-conv: note.txt: left as it was, since the run failed"
         "wrenfold-conv: skipped 0 undecodable sequences, dropped 1 unencodable characters"
  AFTER note.txt=61E282AC62)
# What a run that was killed left beside the file goes with the next run;
# another file of a name like it stays.
wrenfold_conv_test(in-place-removes-what-a-killed-run-left ARGS -f iso-8859-1 -t utf-8 -o note.txt note.txt
  FILES note.txt=E9 .wrenfold-conv-4000000000-0=41 .wrenfold-conv-4000000000-7=42 .wrenfold-conv-mine=43
  STATUS 0 STDOUT "" STDERR AFTER note.txt=C3A9 .wrenfold-conv-mine=43)
wrenfold_conv_test(output-in-a-missing-folder ARGS -f utf-8 -t utf-8 -o no-such-folder/out.bin
  INPUT 41 STATUS 1 STDOUT ""
  STDERR_MATCH "^wrenfold-conv: no-such-folder/out.bin: cannot open for writing: [^\n]+\n$")

# Larger than the block size, through a real pipe, and checked against iconv.
wrenfold_conv_test(large-pipe-to-iso-8859-2 LARGE_INPUT PIPE ARGS -f utf-8 -t iso-8859-2
  STATUS 0 STDERR SAME_AS_ICONV -f UTF-8 -t ISO-8859-2 MIN_SIZE 300000)
wrenfold_conv_test(large-pipe-round-trip LARGE_INPUT
  STAGES "-f,utf-8,-t,iso-8859-2" "-f,iso-8859-2,-t,widestring" "-f,widestring,-t,utf-8"
  SAME_AS_INPUT STDERR MIN_SIZE 300000)
# Every byte that has a character in iso-8859-2, to UTF-8 as iconv does it,
# and back unchanged.
set(all_bytes "")
foreach(b RANGE 1 255)
  math(EXPR hex "${b}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hex}" 2 -1 digits)
  string(LENGTH "${digits}" length)
  if(length EQUAL 1)
    set(digits "0${digits}")
  endif()
  string(APPEND all_bytes "${digits}")
endforeach()
wrenfold_conv_test(iso-8859-2-via-utf-8 INPUT ${all_bytes} ARGS -f iso-8859-2 -t utf-8
  STATUS 0 STDERR SAME_AS_ICONV -f ISO-8859-2 -t UTF-8)
wrenfold_conv_test(iso-8859-2-round-trip INPUT ${all_bytes}
  STAGES "-f,iso-8859-2,-t,utf-8" "-f,utf-8,-t,iso-8859-2" SAME_AS_INPUT STDERR)

# --standard: the standard charsets, with the same names, messages and
# statuses. A pair of UTF-8's four bytes is one code point through.
wrenfold_conv_test(standard-utf-8-pair ARGS -S -f utf-8 -t utf-16le
  INPUT 61F09F988A STATUS 0 STDOUT 61003DD80ADE STDERR)
wrenfold_conv_test(standard-same-as-iconv ARGS --standard -f UTF8 -t UTF-16BE LARGE_INPUT
  STATUS 0 SAME_AS_ICONV -f UTF-8 -t UTF-16BE MIN_SIZE 100000 STDERR)
# -c resumes after each maximal subpart, as iconv and ICU do.
wrenfold_conv_test(standard-keep-going ARGS -S -c -f utf-8 -t utf-16le
  INPUT 6162C37AF09F988AEDA080 STATUS 1 STDOUT 610062007A003DD80ADE
  STDERR "wrenfold-conv: -: byte 2: invalid continuation byte"
         "wrenfold-conv: -: byte 8: encoded surrogate"
         "wrenfold-conv: -: byte 9: continuation byte without a lead byte"
         "wrenfold-conv: -: byte 10: continuation byte without a lead byte"
         "wrenfold-conv: skipped 4 undecodable sequences, dropped 0 unencodable characters")
wrenfold_conv_test(standard-char-refs ARGS -S -f utf-8 -t us-ascii --char-refs
  INPUT 636166C3A920F09F988A STATUS 0 STDOUT 636166262378303045393B2026237831463630413B STDERR)
wrenfold_conv_test(standard-unencodable-pair ARGS -S -f utf-8 -t iso-8859-1
  INPUT 61F09F988A62 STATUS 1 STDOUT 61
  STDERR "wrenfold-conv: -: byte 1: cannot encode U+1F60A")
wrenfold_conv_test(standard-ascii-refuses ARGS -S -f us-ascii -t utf-8
  INPUT 61E9 STATUS 1 STDOUT 61 STDERR "wrenfold-conv: -: byte 1: byte 0xE9 has no character in us-ascii")
wrenfold_conv_test(standard-utf-16-mark-read ARGS -S -f utf-16 -t utf-8
  INPUT FFFE41000001 STATUS 0 STDOUT 41C480 STDERR)
# Written as iconv, uconv and Python write it: a little-endian mark, and
# little-endian units.
wrenfold_conv_test(standard-utf-16-mark-written ARGS -S -f utf-8 -t UTF-16
  INPUT 41F09F988A STATUS 0 STDOUT FFFE41003DD80ADE STDERR)
# Six bits left over, all zero, are a whole character: no run's padding.
wrenfold_conv_test(standard-utf-7-six-zero-bits ARGS -S -f utf-7 -t utf-8 INPUT 2B412D STATUS 1 STDOUT ""
  STDERR "wrenfold-conv: -: byte 0: base64 run ends with bits left over")
# With -c every character after a refusal is read, also after a run whose
# bits left over show only at the byte that ends it.
wrenfold_conv_test(standard-utf-7-keep-going-after-bits-left ARGS -S -c -f utf-7 -t utf-8 INPUT 612B4141422C62
  STATUS 1 STDOUT 61002C62
  STDERR "wrenfold-conv: -: byte 5: base64 run ends with bits left over"
         "wrenfold-conv: skipped 1 undecodable sequences, dropped 0 unencodable characters")
wrenfold_conv_test(standard-utf-7-keep-going-into-a-run ARGS -S -c -f utf-7 -t utf-8 INPUT 612B2F2F2F2C2B494B772D62
  STATUS 1 STDOUT 61EFBFBF2CE282AC62
  STDERR "wrenfold-conv: -: byte 5: base64 run ends with bits left over"
         "wrenfold-conv: skipped 1 undecodable sequences, dropped 0 unencodable characters")
# U+100E9 is not U+00E9, whatever its low 16 bits.
wrenfold_conv_test(standard-supplementary-to-latin1 ARGS -S -f utf-16le -t iso-8859-1 INPUT 00D8E9DC
  STATUS 1 STDOUT "" STDERR "wrenfold-conv: -: byte 0: cannot encode U+100E9")
wrenfold_conv_test(standard-utf-7-fewest ARGS -S -f utf-8 -t utf-7
  INPUT C3A92EC3A961 STATUS 0 STDOUT 2B414F6B2E2B414F6B2D61 STDERR)
# The last run is closed, so that what is appended is not read into it.
wrenfold_conv_test(standard-utf-7-last-run-closed ARGS -S -f utf-8 -t utf-7
  INPUT 61C3A9 STATUS 0 STDOUT 612B414F6B2D STDERR)
wrenfold_conv_test(standard-utf-7-last-run-closed-after-inputs ARGS -S -f utf-8 -t utf-7 one.txt two.txt
  FILES one.txt=C3A9 two.txt=E282AC STATUS 0 STDOUT 2B414F6B6772412D STDERR)
wrenfold_conv_test(standard-names-only-with-S ARGS -f utf-16 -t utf-8
  STATUS 2 STDERR "wrenfold-conv: 'utf-16' is a standard charset: use -S")
wrenfold_conv_test(standard-names-unknown-to-both ARGS -S -f utf-8 -t utf-32x
  STATUS 2 STDERR "wrenfold-conv: unknown charset 'utf-32x'")

# --differences: each documented departure of a reader, once per file,
# listed exactly; a clean file reads the same both ways.
wrenfold_conv_test(differences-utf-8 ARGS --differences -f utf-8 d.txt
  FILES d.txt=6162C37A2EF09F988A2EEDA0802E STATUS 1
  STDOUT_TEXT
    "wrenfold-conv: d.txt: byte 2: C3 7A: system U+00FA, standard: invalid continuation byte, U+007A"
    "wrenfold-conv: d.txt: byte 5: F0 9F 98 8A: system: Illegal character, standard U+1F60A"
    "wrenfold-conv: d.txt: byte 10: ED A0 80: system U+D800, standard: encoded surrogate"
    "wrenfold-conv: d.txt: 3 places read differently"
  STDERR)
wrenfold_conv_test(differences-utf-7 ARGS --differences -f utf-7 d.txt
  FILES d.txt=612B4141412D2EE92E2B414F6B412D2E2B414F6C2D2E002E STATUS 1
  STDOUT_TEXT
    "wrenfold-conv: d.txt: byte 1: 2B 41 41 41 2D: system nothing, standard U+0000"
    "wrenfold-conv: d.txt: byte 7: E9: system U+00E9, standard: 8-bit byte"
    "wrenfold-conv: d.txt: byte 9: 2B 41 4F 6B 41 2D 2E: system U+00E9 U+002E, standard U+00E9, base64 run ends with bits left over, U+002E"
    "wrenfold-conv: d.txt: byte 16: 2B 41 4F 6C 2D: system U+00E9, standard U+00E9, base64 run ends with bits left over"
    "wrenfold-conv: d.txt: byte 22: 00: system nothing, standard U+0000"
    "wrenfold-conv: d.txt: 5 places read differently"
  STDERR)
# A refusal of bits left over that takes no byte: the byte after it is
# still read, and compared.
wrenfold_conv_test(differences-utf-7-read-on ARGS --differences -f utf-7 d.txt
  FILES d.txt=2B414F6C2C78E9 STATUS 1
  STDOUT_TEXT
    "wrenfold-conv: d.txt: byte 0: 2B 41 4F 6C 2C: system U+00E9 U+002C, standard U+00E9, base64 run ends with bits left over, U+002C"
    "wrenfold-conv: d.txt: byte 6: E9: system U+00E9, standard: 8-bit byte"
    "wrenfold-conv: d.txt: 2 places read differently"
  STDERR)
wrenfold_conv_test(differences-single-byte ARGS --differences -f latin3 d.txt
  FILES d.txt=610062A563 STATUS 1
  STDOUT_TEXT
    "wrenfold-conv: d.txt: byte 1: 00: system: no character, standard U+0000"
    "wrenfold-conv: d.txt: byte 3: A5: system U+00A5, standard: no character"
    "wrenfold-conv: d.txt: 2 places read differently"
  STDERR)
wrenfold_conv_test(differences-iso-8859-7 ARGS --differences -f iso-8859-7 d.txt
  FILES d.txt=61A4 STATUS 1
  STDOUT_TEXT "wrenfold-conv: d.txt: byte 1: A4: system U+00A4, standard U+20AC"
              "wrenfold-conv: d.txt: 1 place read differently" STDERR)
wrenfold_conv_test(differences-us-ascii ARGS --differences -f ascii d.txt
  FILES d.txt=636166E9 STATUS 1
  STDOUT_TEXT "wrenfold-conv: d.txt: byte 3: E9: system U+00E9, standard: no character"
              "wrenfold-conv: d.txt: 1 place read differently" STDERR)
wrenfold_conv_test(differences-widestring ARGS --differences -f utf-16le d.txt
  FILES d.txt=410000D84200 STATUS 1
  STDOUT_TEXT "wrenfold-conv: d.txt: byte 2: 00 D8: system U+D800, standard: unpaired surrogate"
              "wrenfold-conv: d.txt: 1 place read differently" STDERR)
wrenfold_conv_test(differences-none ARGS --differences -f utf-8 a.txt - INPUT 4F4B
  FILES a.txt=636166C3A90A STATUS 0
  STDOUT_TEXT "wrenfold-conv: a.txt: 0 places read differently" "wrenfold-conv: -: 0 places read differently"
  STDERR)
wrenfold_conv_test(differences-no-to ARGS --differences -f utf-8 -t utf-16le
  STATUS 2 STDERR "wrenfold-conv: -t: not used with --differences (see wrenfold-conv -h)")
# Both refuse the end of the input: the same reading, in other words.
wrenfold_conv_test(differences-same-refusal ARGS --differences -f utf-8 - INPUT 41E282
  STATUS 0 STDOUT_TEXT "wrenfold-conv: -: 0 places read differently" STDERR)
wrenfold_conv_test(differences-refused-in-pieces ARGS --differences -f utf-8 - INPUT 41C080FF42
  STATUS 0 STDOUT_TEXT "wrenfold-conv: -: 0 places read differently" STDERR)
