# GoogleTest for the unit tests: an installed package first (find_package),
# then the Debian source folder built as part of this tree. Sets
# VELK_HAVE_GTEST; when neither is there the unit tests are skipped, and the
# library, the demo and the benchmarks still configure.
set(VELK_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
  "GoogleTest sources, built in-tree when no installed GoogleTest is found")

set(VELK_HAVE_GTEST OFF)
find_package(GTest QUIET)
if(GTest_FOUND AND TARGET GTest::gtest_main AND TARGET GTest::gmock)
  set(VELK_HAVE_GTEST ON)
  message(STATUS "GoogleTest: installed package (${GTest_DIR})")
elseif(EXISTS ${VELK_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VELK_GOOGLETEST_SOURCE_DIR}
    ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(VELK_HAVE_GTEST ON)
  message(STATUS "GoogleTest: built from ${VELK_GOOGLETEST_SOURCE_DIR}")
else()
  message(STATUS "GoogleTest not found (no installed package, no sources in "
    "${VELK_GOOGLETEST_SOURCE_DIR}): the unit tests are skipped")
endif()
