# Compiler and linker flags, listed once for the library and once, relaxed, for
# tests, benchmarks and tools.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(VELK_ARCH aarch64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(VELK_ARCH x86_64)
else()
  message(FATAL_ERROR "unsupported target processor: ${CMAKE_SYSTEM_PROCESSOR}")
endif()

option(VELK_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)
option(VELK_SANITIZE_THREAD "Build with the thread sanitizer" OFF)
if(VELK_SANITIZE AND VELK_SANITIZE_THREAD)
  message(FATAL_ERROR "the thread sanitizer does not combine with the address sanitizer")
endif()
# Whether a sanitizer runtime comes with the executables: the symbol checks
# and the shared object's link-time check of undefined symbols do not hold
# there, and tests scale their loads down.
if(VELK_SANITIZE OR VELK_SANITIZE_THREAD)
  set(VELK_ANY_SANITIZER ON)
else()
  set(VELK_ANY_SANITIZER OFF)
endif()
option(VELK_HARDENED
  "Check the preconditions of the unchecked operations (the checked tier)" OFF)

# The checked tier changes inline code, so everything compiled in this build
# (the library, tests, children, benchmarks, examples) sees one value; the
# installed core/src/macros/config.h carries it to programs built against the
# installed library (see VelkInstall.cmake).
if(VELK_HARDENED)
  set(VELK_COPT_HARDENED 1)
else()
  set(VELK_COPT_HARDENED 0)
endif()
add_compile_definitions(VELK_COPT_HARDENED=${VELK_COPT_HARDENED})

# Panic locations name files relative to the source root ("std/src/time.cpp"),
# never by the path of the machine that built them; the same holds for the
# tests and children built here. Debug information keeps full paths. An
# installed build passes the equivalent map for its include directory to
# its users (the velk target and velk.pc), so that the library's inline code
# reports the same names in their programs.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)

set(VELK_WARNINGS
  -Wall -Wextra -Werror -Wshadow -Wundef -Wcast-qual -Wold-style-cast
  -Wnon-virtual-dtor -Wimplicit-fallthrough -Wmissing-declarations -Wvla
  -Wwrite-strings -Wpointer-arith -Wformat=2)

# The library's thread-locals use the initial-exec model: the shared object
# is loaded with the program (or its few bytes of thread-local data fit the
# loader's reserve for objects opened later), so an access is one load at
# a fixed offset from the thread pointer, instead of a call into the loader
# that also has to be bound at the first access of every program.
set(VELK_LIB_COPTS
  -fPIC -fexceptions -fno-rtti -fvisibility=hidden -fvisibility-inlines-hidden
  -ftls-model=initial-exec
  ${VELK_WARNINGS})

set(VELK_TEST_COPTS -Wall -Wextra -Werror -Wno-missing-field-initializers)
# GCC 12 reports overlapping copies inside libstdc++'s std::string when
# tests concatenate strings at -O3 (the Release type), a false positive that
# GCC 13 no longer makes. Library code holds no std::string.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND
   CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND VELK_TEST_COPTS -Wno-restrict)
endif()

set(VELK_SANITIZER_FLAGS)
if(VELK_SANITIZE)
  set(VELK_SANITIZER_FLAGS -fsanitize=address,undefined
      -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${VELK_SANITIZER_FLAGS})
  add_link_options(${VELK_SANITIZER_FLAGS})
endif()
if(VELK_SANITIZE_THREAD)
  set(VELK_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${VELK_SANITIZER_FLAGS})
  add_link_options(${VELK_SANITIZER_FLAGS})
  # GCC's flow analysis loses track of which member of an Option's union is
  # live once the sanitizer's calls are woven in, and warns of reads the
  # engaged flag rules out; the other builds keep the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

# Every undefined symbol of the shared object must be resolved at link time.
# Sanitizer runtimes are loaded with the executable, so the check is dropped
# there.
set(VELK_LIB_LINK_OPTIONS)
if(NOT VELK_ANY_SANITIZER)
  list(APPEND VELK_LIB_LINK_OPTIONS -Wl,-z,defs)
endif()

find_package(Threads REQUIRED)
set(VELK_SYSTEM_LIBS Threads::Threads ${CMAKE_DL_LIBS})

# Fuzz builds instrument the library for coverage and sanitizers; the fuzz
# targets add the libFuzzer driver at link time.
if(VELK_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "fuzz targets need clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  set(VELK_LIB_LINK_OPTIONS)
endif()
