// The source position of a panic: file, line and column.
#pragma once

#include "core/src/cxx.h"
#include "core/src/primitive.h"

namespace velk::core::panic {

// A position in the program's source. `file` is a NUL-terminated static
// string whose length excludes the terminator.
struct Location {
  const char* file;
  usize file_len;
  u32 line;
  u32 col;

  // The position of the expression that evaluates this default argument:
  // `void f(const Location& loc = Location::caller())` records f's caller.
  static constexpr Location caller(
      cxx::source_location here = cxx::source_location::current()) {
    return Location{here.file_name(), __builtin_strlen(here.file_name()),
                    here.line(), here.column()};
  }
};

} // namespace velk::core::panic
