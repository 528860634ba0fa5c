# Installation: the shared object, the public headers, a CMake package
# (find_package(velk) -> velk::velk) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS velk EXPORT velkTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

# The public headers: every header of the three layers outside the
# platform layer (std/src/sys/), except the few below that only the
# library's own sources use, and the umbrella headers of velk/. What gets
# installed is these and every header they include, directly or not, and
# nothing else: platform headers are installed only where a public type
# embeds them (a lock's futex word, a thread's native handle) or a program
# instantiates them (the thread-local storages). tools/check_install.sh
# checks the installed tree: every include resolves inside it, every
# exported function is declared in it, and the demo and the probes build
# against it alone.
set(VELK_PRIVATE_HEADERS
  # Start-up and shutdown steps, and the runtime's last-resort reports.
  std/src/rt/cleanup.h
  std/src/rt/fatal.h
  std/src/rt/seams.h
  # The panic counters and the raw sinks of the panic reports.
  std/src/panicking/panic_count.h
  std/src/panicking/raw_report.h
  # The main thread's identity, recorded at start-up, and the calling
  # thread's id as the runtime's own locks read it.
  std/src/thread/current/id.h
  std/src/thread/main_thread.h
  # The bodies of the Eisel-Lemire functions and of the literal scanner,
  # compiled into the library.
  core/src/num/dec2flt/lemire_impl.h
  core/src/num/dec2flt/number_impl.h)
set(VELK_PUBLIC_HEADERS)
foreach(layer core alloc std)
  file(GLOB_RECURSE layer_headers CONFIGURE_DEPENDS
    RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${layer}/src/*.h)
  foreach(header IN LISTS layer_headers)
    if(header MATCHES "^std/src/sys/" OR header IN_LIST VELK_PRIVATE_HEADERS)
      continue()
    endif()
    list(APPEND VELK_PUBLIC_HEADERS ${header})
  endforeach()
endforeach()
file(GLOB VELK_UMBRELLA_HEADERS CONFIGURE_DEPENDS
  RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/velk/*.h)
list(APPEND VELK_PUBLIC_HEADERS ${VELK_UMBRELLA_HEADERS}
  # The storages a program's thread-locals with destructors are built on.
  std/src/sys/thread_local/native/eager.h
  std/src/sys/thread_local/native/lazy.h
  # The default allocator, which a program's own heap entry points may
  # forward to.
  std/src/sys/alloc/posix/system.h)

# velk_header_closure(out headers...): the headers and, recursively, every
# repository header they include. Configuring again when any of them
# changes keeps the set current.
function(velk_header_closure out)
  set(todo ${ARGN})
  set(seen)
  while(todo)
    list(POP_FRONT todo header)
    if(header IN_LIST seen)
      continue()
    endif()
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "public header ${header} does not exist")
    endif()
    list(APPEND seen ${header})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${header})
    file(STRINGS ${PROJECT_SOURCE_DIR}/${header} lines
      REGEX "^[ \t]*#[ \t]*include[ \t]+\"(core|alloc|std|velk)/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
      list(APPEND todo ${included})
    endforeach()
  endwhile()
  list(SORT seen)
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

velk_header_closure(VELK_INSTALLED_HEADERS ${VELK_PUBLIC_HEADERS})
foreach(header IN LISTS VELK_PRIVATE_HEADERS)
  if(header IN_LIST VELK_INSTALLED_HEADERS)
    message(FATAL_ERROR "${header} is private to the library's sources, "
      "but a public header includes it")
  endif()
endforeach()
foreach(header IN LISTS VELK_INSTALLED_HEADERS)
  # The configuration header is installed from the build's copy below.
  if(header STREQUAL "core/src/macros/config.h")
    continue()
  endif()
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header}
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velk/${dir})
endforeach()

# The configuration header is installed with this build's values as its
# defaults, so a program that only adds the include directory sees the same
# inline code as one that comes through find_package or pkg-config.
set(velk_config_src ${PROJECT_SOURCE_DIR}/core/src/macros/config.h)
set(velk_config_out ${CMAKE_CURRENT_BINARY_DIR}/installed/core/src/macros/config.h)
file(READ ${velk_config_src} velk_config)
set(velk_config_default "#define VELK_COPT_HARDENED 0\n")
string(FIND "${velk_config}" "${velk_config_default}" velk_config_at)
if(velk_config_at EQUAL -1)
  message(FATAL_ERROR "${velk_config_src} lost its default line '${velk_config_default}'")
endif()
string(REPLACE "${velk_config_default}"
  "#define VELK_COPT_HARDENED ${VELK_COPT_HARDENED}\n" velk_config "${velk_config}")
file(CONFIGURE OUTPUT ${velk_config_out} CONTENT "${velk_config}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${velk_config_src})
install(FILES ${velk_config_out}
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velk/core/src/macros)

install(EXPORT velkTargets NAMESPACE velk::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/velk)
# The build tree is a package too: its velkConfig.cmake finds this targets
# file, whose velk::velk names the built library and the source tree's
# headers (-Dvelk_DIR=<build directory>).
export(EXPORT velkTargets NAMESPACE velk::
  FILE ${CMAKE_CURRENT_BINARY_DIR}/velkTargets.cmake)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/velkConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/velkConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/velk)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/velkConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/velkConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/velkConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/velk)

# The .pc file locates the prefix relative to itself, so the installed tree
# can be moved.
file(RELATIVE_PATH VELK_PC_TO_PREFIX
  /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
# Without a trailing slash: pkg-config tidies "//" in -I but not in the
# -fmacro-prefix-map flag, which must name the include directory as -I does.
string(REGEX REPLACE "/$" "" VELK_PC_TO_PREFIX "${VELK_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/velk.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/velk.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/velk.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The API reference of the installed headers: `cmake --build <dir> --target
# docs` (or `make docs`) writes <dir>/docs/html/index.html with Doxygen,
# which fails on any warning (docs/Doxyfile.in).
find_program(VELK_DOXYGEN doxygen)
set(VELK_DOCS_DIR ${CMAKE_BINARY_DIR}/docs)
set(VELK_DOCS_INPUT ${PROJECT_SOURCE_DIR}/docs/mainpage.md)
foreach(header IN LISTS VELK_INSTALLED_HEADERS)
  if(header MATCHES "(^|/)(aarch64|x86_64)/" AND NOT header MATCHES "(^|/)${VELK_ARCH}/")
    continue()
  endif()
  list(APPEND VELK_DOCS_INPUT ${PROJECT_SOURCE_DIR}/${header})
endforeach()
list(JOIN VELK_DOCS_INPUT " \\\n  " VELK_DOCS_INPUT)
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${VELK_DOCS_DIR}/Doxyfile @ONLY)
if(VELK_DOXYGEN)
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${VELK_DOCS_DIR}/html
    COMMAND ${VELK_DOXYGEN} ${VELK_DOCS_DIR}/Doxyfile
    WORKING_DIRECTORY ${VELK_DOCS_DIR}
    COMMENT "Doxygen: the API reference in ${VELK_DOCS_DIR}/html"
    VERBATIM)
else()
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E echo "docs: doxygen not found (Debian package doxygen)"
    COMMAND false
    VERBATIM)
endif()
