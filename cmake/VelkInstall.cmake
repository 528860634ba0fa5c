# Installation: the shared object, the public headers, a CMake package
# (find_package(velk) -> velk::velk) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS velk EXPORT velkTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(layer core alloc std)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${layer}/src
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velk/${layer}
    FILES_MATCHING PATTERN "*.h"
    REGEX "/macros/config\\.h$" EXCLUDE)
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
configure_file(${PROJECT_SOURCE_DIR}/cmake/velk.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/velk.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/velk.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
