# One helper per kind of target: library modules, unit tests, child programs,
# benchmarks and fuzz targets.

# Rank of each layer; a module may depend only on layers of lower rank.
set(VELK_LAYER_RANK_core 0)
set(VELK_LAYER_RANK_alloc 1)
set(VELK_LAYER_RANK_std 2)

# Sources of a directory tree, keeping architecture subdirectories (aarch64/,
# x86_64/) only for the architecture being built. Sources under a
# shared_object/ directory belong to the shared object alone, never to the
# static archive, and are left out (see the top-level CMakeLists.txt).
function(velk_collect_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
    "${dir}/*.cpp" "${dir}/*.S")
  set(kept)
  foreach(src IN LISTS found)
    file(RELATIVE_PATH rel "${dir}" "${src}")
    if(rel MATCHES "(^|/)shared_object/")
      continue()
    endif()
    if(rel MATCHES "(^|/)(aarch64|x86_64)/")
      if(NOT rel MATCHES "(^|/)${VELK_ARCH}/")
        continue()
      endif()
    endif()
    list(APPEND kept "${src}")
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# velk_module(NAME n LAYER l [SRCS ...] [DEPS layer...])
# An object library of one layer; without SRCS it takes every source under
# <layer>/src.
function(velk_module)
  cmake_parse_arguments(M "" "NAME;LAYER" "SRCS;DEPS" ${ARGN})
  if(NOT DEFINED VELK_LAYER_RANK_${M_LAYER})
    message(FATAL_ERROR "velk_module ${M_NAME}: unknown layer ${M_LAYER}")
  endif()
  foreach(dep IN LISTS M_DEPS)
    if(NOT DEFINED VELK_LAYER_RANK_${dep}
       OR NOT VELK_LAYER_RANK_${dep} LESS VELK_LAYER_RANK_${M_LAYER})
      message(FATAL_ERROR
        "velk_module ${M_NAME}: layer ${M_LAYER} may not depend on ${dep}")
    endif()
  endforeach()
  if(NOT M_SRCS)
    velk_collect_sources(M_SRCS "${PROJECT_SOURCE_DIR}/${M_LAYER}/src")
  endif()
  if(NOT M_SRCS)
    # A layer without sources yet still yields an (empty) object library.
    set(M_SRCS ${CMAKE_BINARY_DIR}/velk_${M_NAME}_empty.cpp)
    file(WRITE ${M_SRCS} "// no sources in this layer yet\n")
  endif()
  add_library(velk_${M_NAME} OBJECT ${M_SRCS})
  target_include_directories(velk_${M_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(velk_${M_NAME} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${VELK_LIB_COPTS}>)
  target_compile_definitions(velk_${M_NAME} PRIVATE VELK_BUILDING_LIBRARY=1)
endfunction()

# velk_child(NAME n SRCS ...): a small program linked against the shared
# object, started by a test to observe process-level behaviour. Its path is
# ${VELK_CHILD_DIR}/<n>.
function(velk_child)
  cmake_parse_arguments(C "" "NAME" "SRCS;LIBS" ${ARGN})
  add_executable(${C_NAME} ${C_SRCS})
  target_link_libraries(${C_NAME} PRIVATE velk ${C_LIBS})
  target_compile_options(${C_NAME} PRIVATE ${VELK_TEST_COPTS})
  set_target_properties(${C_NAME} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${VELK_CHILD_DIR})
endfunction()

# velk_test(NAME n SRCS ... [CHILDREN ...] [LABELS ...])
# A GoogleTest executable linked against the static archive of the library.
function(velk_test)
  cmake_parse_arguments(T "" "NAME" "SRCS;CHILDREN;LABELS;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SRCS})
  target_link_libraries(${T_NAME} PRIVATE
    velk_testlib velk_test_support GTest::gmock GTest::gtest_main ${T_LIBS})
  target_compile_options(${T_NAME} PRIVATE ${VELK_TEST_COPTS})
  if(T_CHILDREN)
    add_dependencies(${T_NAME} ${T_CHILDREN})
  endif()
  set(props)
  if(T_LABELS)
    set(props PROPERTIES LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    ${props})
endfunction()

# velk_bench(NAME n SRCS ... [LIBS ...] [DEFS ...] [STATIC])
# A Google Benchmark program linked against the shared object, as a program
# links the library: every call into it goes through the PLT. With STATIC,
# also n_static, the same sources linked against the static archive, whose
# figures are labelled as such wherever they are quoted.
function(velk_bench)
  cmake_parse_arguments(B "STATIC" "NAME" "SRCS;LIBS;DEFS" ${ARGN})
  set(variants ${B_NAME} velk)
  if(B_STATIC)
    list(APPEND variants ${B_NAME}_static velk_testlib)
  endif()
  while(variants)
    list(POP_FRONT variants target lib)
    add_executable(${target} ${B_SRCS})
    target_link_libraries(${target} PRIVATE
      ${lib} benchmark::benchmark ${B_LIBS})
    target_compile_options(${target} PRIVATE ${VELK_TEST_COPTS})
    target_compile_definitions(${target} PRIVATE ${B_DEFS})
  endwhile()
endfunction()

# velk_fuzz(NAME n SRCS ... CORPUS dir)
# With VELK_BUILD_FUZZ a libFuzzer target; otherwise the same source linked
# with a replay main that ctest runs over the seed corpus.
function(velk_fuzz)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SRCS" ${ARGN})
  if(VELK_BUILD_FUZZ)
    add_executable(${F_NAME} ${F_SRCS})
    target_link_libraries(${F_NAME} PRIVATE velk_testlib)
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${F_NAME} ${F_SRCS} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(${F_NAME} PRIVATE velk_testlib)
    target_compile_options(${F_NAME} PRIVATE ${VELK_TEST_COPTS})
    add_test(NAME ${F_NAME}_replay
      COMMAND ${F_NAME} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${F_CORPUS})
    set_tests_properties(${F_NAME}_replay PROPERTIES LABELS fuzz)
  endif()
endfunction()
