# What `cmake --install` puts into a prefix: the library (static, and
# shared on the native build), its public headers under include/wrenfold/,
# the tools, Wrenfold.dll on the Windows build, and the CMake package
# (find_package(Wrenfold) -> Wrenfold::wrenfold).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The headers a program includes, and every header they include.
set(WRENFOLD_PUBLIC_HEADERS
  base/component.h
  base/exception.h
  base/list.h
  base/object.h
  base/stream.h
  base/stringlist.h
  platform/callconv.h
  platform/platform.h
  util/byte_set.h
  util/dll.h
  util/lists.h
  util/paths.h
  util/registry.h
  util/strings.h
  util/syserror.h
  encoding/encoding_tables.h
  charset/bulk.h
  charset/charrw.h
  charset/decode_step.h
  charset/registry.h
  charset/single_byte.h
  charset/standard.h
  charset/tables/code_tables.h
  charset/utf7.h
  charset/utf8.h
  charset/widestring.h
  mime/base64.h
  mime/fault.h
  mime/header_words.h
  mime/q_encoding.h
  mime/quoted_printable.h
  oid/oid_names.h
  plugin/library.h)

set(staged_dir ${CMAKE_BINARY_DIR}/include)
set(staged_headers "")
set(source_headers "")
foreach(header IN LISTS WRENFOLD_PUBLIC_HEADERS)
  list(APPEND staged_headers ${staged_dir}/wrenfold/${header})
  list(APPEND source_headers ${PROJECT_SOURCE_DIR}/src/${header})
endforeach()
string(JOIN "|" headers_arg ${WRENFOLD_PUBLIC_HEADERS})
add_custom_command(OUTPUT ${staged_headers}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src -DOUTPUT_DIR=${staged_dir}
    "-DHEADERS=${headers_arg}" "-DLAYERS=text|platform|base|util|encoding|charset|mime|oid|plugin"
    -P ${PROJECT_SOURCE_DIR}/cmake/stage-headers.cmake
  DEPENDS ${source_headers} ${PROJECT_SOURCE_DIR}/cmake/stage-headers.cmake
  COMMENT "Staging the public headers"
  VERBATIM)
add_custom_target(wrenfold-headers ALL DEPENDS ${staged_headers})
install(DIRECTORY ${staged_dir}/wrenfold DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(library_targets wrenfold)
if(TARGET wrenfold-shared)
  list(APPEND library_targets wrenfold-shared)
endif()
install(TARGETS ${library_targets} EXPORT WrenfoldTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(tool_targets wrenfold-conv wrenfold-oid wrenfold-mime)
if(TARGET wrenfold-host)
  list(APPEND tool_targets wrenfold-host)
endif()
install(TARGETS ${tool_targets} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(WIN32)
  # Built in the DLL's own tree (see CMakeLists.txt).
  install(PROGRAMS ${CMAKE_BINARY_DIR}/bin/Wrenfold.dll DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Wrenfold)
install(EXPORT WrenfoldTargets NAMESPACE Wrenfold:: DESTINATION ${package_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/WrenfoldConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/WrenfoldConfig.cmake INSTALL_DESTINATION ${package_dir})
# Before 1.0 a minor version may change the interface.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/WrenfoldConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/WrenfoldConfig.cmake ${CMAKE_BINARY_DIR}/package/WrenfoldConfigVersion.cmake
  DESTINATION ${package_dir})
