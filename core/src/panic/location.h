// The source position of a panic: file, line and column.
//
// Locations order by file name (byte-wise, a prefix before its
// extensions), then line, then column. Their Display ("file:line:col") and
// Debug forms are in core/src/panic/location_fmt.h.
#pragma once

#include "core/src/cxx/compare.h"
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

  friend constexpr bool operator==(const Location &a, const Location &b) {
    return (a <=> b) == 0;
  }
  friend constexpr cxx::strong_ordering operator<=>(const Location &a,
                                                    const Location &b) {
    usize common = a.file_len < b.file_len ? a.file_len : b.file_len;
    for (usize i = 0; i < common; ++i) {
      auto x = static_cast<unsigned char>(a.file[i]);
      auto y = static_cast<unsigned char>(b.file[i]);
      if (x != y)
        return x <=> y;
    }
    if (a.file_len != b.file_len)
      return a.file_len <=> b.file_len;
    if (a.line != b.line)
      return a.line <=> b.line;
    return a.col <=> b.col;
  }
};

} // namespace velk::core::panic
