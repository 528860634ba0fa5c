# Installation: the shared object, the public headers, a CMake package
# (find_package(velk) -> velk::velk) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS velk EXPORT velkTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(layer core alloc std)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${layer}/src
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velk/${layer}
    FILES_MATCHING PATTERN "*.h")
endforeach()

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
