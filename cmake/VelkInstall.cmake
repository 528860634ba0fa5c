# Installation: the shared object, the public headers, a CMake package
# (find_package(velk) -> velk::velk) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS velk EXPORT velkTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

# The public headers: those that declare the public operations and the
# vocabulary types a program uses. What gets installed is these and every
# header they include, directly or not, and nothing else: a program cannot
# name a header it cannot reach, so platform headers are installed only
# where a public type embeds them. The consumer check includes every
# installed header (tools/check_install.sh).
set(VELK_PUBLIC_HEADERS
  core/src/cell/lazy.h
  core/src/cell/once.h
  core/src/char/char.h
  core/src/fmt/format_args.h
  core/src/fmt/formatter.h
  core/src/fmt/num.h
  core/src/fmt/pointer.h
  core/src/fmt/rt.h
  core/src/fmt/text.h
  core/src/fmt/traits.h
  core/src/macros/panic.h
  core/src/option.h
  core/src/panic/location.h
  core/src/panic/panic_info.h
  core/src/panicking.h
  core/src/primitive.h
  core/src/result.h
  core/src/slice/slice.h
  core/src/str/str.h
  core/src/time.h
  alloc/src/alloc/alloc_error.h
  alloc/src/alloc/global.h
  alloc/src/alloc/layout.h
  alloc/src/boxed.h
  alloc/src/fmt.h
  alloc/src/raw_vec/raw_vec.h
  alloc/src/string.h
  alloc/src/sync/arc.h
  alloc/src/vec/vec.h
  std/src/alloc.h
  std/src/io/error.h
  std/src/panic/abort_on_unwind.h
  std/src/panic/catch_unwind.h
  std/src/process.h
  std/src/rt/entry.h
  std/src/rt/lang_start.h
  std/src/rt/sigpipe.h
  std/src/sync/barrier.h
  std/src/sync/lazy_lock.h
  std/src/sync/mpmc/context.h
  std/src/sync/mpmc/error.h
  std/src/sync/mpmc/waker.h
  std/src/sync/nonpoison.h
  std/src/sync/once.h
  std/src/sync/once_lock.h
  std/src/sync/poison/condvar.h
  std/src/sync/poison/mutex.h
  std/src/sync/poison/poison.h
  std/src/sync/poison/rwlock.h
  std/src/sync/reentrant_lock.h
  # The storages a program's thread-locals with destructors are built on.
  std/src/sys/thread_local/native/eager.h
  std/src/sys/thread_local/native/lazy.h
  std/src/thread/current.h
  std/src/thread/local.h
  std/src/thread/thread.h
  std/src/thread/thread_id.h
  std/src/time.h)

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
      REGEX "^[ \t]*#[ \t]*include[ \t]+\"(core|alloc|std)/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
      list(APPEND todo ${included})
    endforeach()
  endwhile()
  list(SORT seen)
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

velk_header_closure(VELK_INSTALLED_HEADERS ${VELK_PUBLIC_HEADERS})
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
