# wrenfold-mime started with a standard stream closed (`>&-`, `<&-`): the
# first file it opens would take the stream's place, so it says so and
# does nothing. Under Wine a closed stream is a handle that refuses every
# use: standard output is still found closed, standard input fails to be
# read, which is reported as such.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(mime_run "\"$0\" \"$1\"")
else()
  set(mime_run "\"$0\"")
endif()
set(mime_closed_cases
  "Base64OutputClosed|base64 no-input.txt 2>&1 >&-|^wrenfold-mime: standard output is closed\r?\nstatus 1\n$"
  "PartsOutputClosed|parts no-input.eml 2>&1 >&-|^wrenfold-mime: standard output is closed\r?\nstatus 1\n$")
if(NOT WIN32)
  list(APPEND mime_closed_cases
    "HeaderInputClosed|header -d <&- 2>&1|^wrenfold-mime: -: standard input is closed\nstatus 1\n$"
    "PartsInputClosed|parts <&- 2>&1|^wrenfold-mime: -: standard input is closed\nstatus 1\n$")
endif()
foreach(case IN LISTS mime_closed_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 arguments)
  list(GET fields 2 expected)
  add_test(NAME ${WRENFOLD_TEST_PLATFORM}.MimeToolClosedStream.${name}
    COMMAND sh -c "${mime_run} ${arguments}; echo \"status $?\""
      ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:wrenfold-mime>)
  set_tests_properties(${WRENFOLD_TEST_PLATFORM}.MimeToolClosedStream.${name} PROPERTIES
    PASS_REGULAR_EXPRESSION "${expected}")
endforeach()
