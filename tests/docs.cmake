# The documents show real output: each block after a marker line in
# README.md and docs/*.md (<!-- help: TOOL -->, <!-- examples: ... -->,
# <!-- source: FILE -->, <!-- excerpt: FILE -->, <!-- output: NAME -->) is
# checked by a test here against the tools and sources (readme_check.sh),
# and Docs.EveryBlockIsChecked fails on a marker that no test checks, so a
# block moved to another document cannot go unchecked. The manual pages
# render without a warning and tell of every option of their tool.
# Included from tests/CMakeLists.txt.
set(docs_check sh ${CMAKE_CURRENT_SOURCE_DIR}/readme_check.sh)
set(docs_platform ${WRENFOLD_TEST_PLATFORM})
# "DOC: help: TOOL" and the like for each block a test checks on either
# build; "DOC: examples" for each document whose examples are run.
set(docs_checked "")

# Each tool's -h, in the document that tells of the tool.
set(docs_help
  wrenfold-conv docs/wrenfold-conv.md
  wrenfold-iconv docs/wrenfold-iconv.md
  wrenfold-oid docs/wrenfold-oid.md
  wrenfold-mime docs/wrenfold-mime.md
  wrenfold-asn1 docs/asn1.md
  wrenfold-host docs/wrenfold-host.md)
while(docs_help)
  list(POP_FRONT docs_help tool doc)
  list(APPEND docs_checked "${doc}: help: ${tool}")
  if(TARGET ${tool})
    add_test(NAME ${docs_platform}.Docs.help.${tool}
      COMMAND ${docs_check} help ${PROJECT_SOURCE_DIR}/${doc} ${tool} ${CMAKE_CROSSCOMPILING_EMULATOR}
        $<TARGET_FILE:${tool}>)
  endif()
endwhile()

# docs_examples(NAME DOC PLATFORM...): the examples of DOC run on the builds
# named (where it has none for a build, it has no test there).
function(docs_examples name doc)
  set(checked ${docs_checked})
  list(APPEND checked "${doc}: examples")
  set(docs_checked ${checked} PARENT_SCOPE)
  if(NOT docs_platform IN_LIST ARGN)
    return()
  endif()
  add_test(NAME ${docs_platform}.${name}.examples
    COMMAND ${docs_check} examples ${PROJECT_SOURCE_DIR}/${doc} ${docs_platform}
      ${CMAKE_CURRENT_BINARY_DIR}/examples-${name} ${CMAKE_BINARY_DIR}/bin ${CMAKE_CROSSCOMPILING_EMULATOR})
endfunction()
docs_examples(Readme README.md native win32)
docs_examples(Docs.wrenfold-conv docs/wrenfold-conv.md native win32)
docs_examples(Docs.wrenfold-iconv docs/wrenfold-iconv.md native win32)
docs_examples(Docs.wrenfold-oid docs/wrenfold-oid.md native win32)
docs_examples(Docs.wrenfold-mime docs/wrenfold-mime.md native win32)
docs_examples(Docs.asn1 docs/asn1.md native win32)
docs_examples(Docs.wrenfold-host docs/wrenfold-host.md win32)
docs_examples(Docs.charsets docs/charsets.md native win32)
if(WIN32)
  # The host's examples need the mail client's registry key absent.
  set_tests_properties(win32.Readme.examples win32.Docs.wrenfold-host.examples
    PROPERTIES RESOURCE_LOCK mail_client_installation)
endif()

# The library's example program, tests/consumer/example.cpp (which the
# Consumer tests build against a fresh install), built here too so that what
# it prints can be held to the documents.
add_executable(wrenfold-example consumer/example.cpp)
target_include_directories(wrenfold-example PRIVATE ${CMAKE_BINARY_DIR}/include)
target_link_libraries(wrenfold-example PRIVATE wrenfold wrenfold_warnings)
add_dependencies(wrenfold-example wrenfold-headers)
set(example_source ${CMAKE_CURRENT_SOURCE_DIR}/consumer/example.cpp)
list(APPEND docs_checked "docs/library.md: source: example.cpp" "README.md: excerpt: example.cpp"
  "docs/library.md: output: example.cpp" "README.md: output: example.cpp")
add_test(NAME ${docs_platform}.Docs.library.output
  COMMAND ${docs_check} output ${PROJECT_SOURCE_DIR}/docs/library.md example.cpp ${CMAKE_CROSSCOMPILING_EMULATOR}
    $<TARGET_FILE:wrenfold-example>)
add_test(NAME ${docs_platform}.Readme.output
  COMMAND ${docs_check} output ${PROJECT_SOURCE_DIR}/README.md example.cpp ${CMAKE_CROSSCOMPILING_EMULATOR}
    $<TARGET_FILE:wrenfold-example>)

if(NOT WIN32)
  # What is read from the sources alone is checked once, natively.
  add_test(NAME native.Docs.library.source
    COMMAND ${docs_check} source ${PROJECT_SOURCE_DIR}/docs/library.md ${example_source})
  add_test(NAME native.Readme.excerpt COMMAND ${docs_check} excerpt ${PROJECT_SOURCE_DIR}/README.md ${example_source})
  # Every header that cmake/install.cmake installs is told of.
  add_test(NAME native.Docs.library.NamesEveryInstalledHeader
    COMMAND ${docs_check} headers ${PROJECT_SOURCE_DIR}/docs/library.md ${WRENFOLD_PUBLIC_HEADERS})
  add_test(NAME native.Docs.EveryBlockIsChecked COMMAND ${docs_check} markers ${PROJECT_SOURCE_DIR} ${docs_checked})
  add_test(NAME native.ManPages.RenderWithoutWarnings
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/man_check.sh render ${PROJECT_SOURCE_DIR}/man)
endif()

# Each manual page tells of every option its tool's -h lists: natively, and
# wrenfold-host on the Windows build, the only one it is built on.
if(WIN32)
  set(docs_paged_tools wrenfold-host)
else()
  set(docs_paged_tools wrenfold-conv wrenfold-iconv wrenfold-oid wrenfold-mime wrenfold-asn1)
endif()
foreach(tool IN LISTS docs_paged_tools)
  add_test(NAME ${docs_platform}.ManPages.${tool}.TellsOfEveryOption
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/man_check.sh options ${PROJECT_SOURCE_DIR}/man/${tool}.1
      ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${tool}>)
endforeach()
