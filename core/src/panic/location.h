// The source position of a panic: file, line and column.
#pragma once

#include "core/src/cxx/source_location.h"
#include "core/src/primitive.h"

namespace velk::core::panic {

// A position in the program's source. `file` is a NUL-terminated static
// string whose length excludes the terminator.
struct Location {
  const char *file;
  usize file_len;
  u32 line;
  u32 col;

  // The position of the expression that evaluates this default argument:
  // `void f(const Location& loc = Location::caller())` records f's caller.
#if defined(__cpp_lib_source_location)
  static constexpr Location
  caller(cxx::source_location here = cxx::source_location::current()) {
    return Location{here.file_name(), __builtin_strlen(here.file_name()),
                    here.line(), here.column()};
  }
#else
  // clang before 15 lacks the builtin behind libstdc++'s source_location but
  // has these (GCC has no __builtin_COLUMN, hence the split).
  static constexpr Location caller(const char *file = __builtin_FILE(),
                                   u32 line = __builtin_LINE(),
                                   u32 col = __builtin_COLUMN()) {
    return Location{file, __builtin_strlen(file), line, col};
  }
#endif
};

} // namespace velk::core::panic
