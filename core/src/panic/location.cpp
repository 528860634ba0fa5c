// The Display and Debug forms of a Location.
#include "core/src/panic/location_fmt.h"

#include "core/src/fmt/format_args.h"
#include "core/src/fmt/text.h"
#include "core/src/result.h"
#include "core/src/str/str.h"

namespace velk::core::fmt {

static Str file_of(const panic::Location &loc) {
  return Str(loc.file, loc.file_len);
}

Result Display<panic::Location>::fmt(const panic::Location &loc, Formatter &f) {
  return velk::write<"{}:{}:{}">(f, file_of(loc), loc.line, loc.col);
}

Result Debug<panic::Location>::fmt(const panic::Location &loc, Formatter &f) {
  // FIXME(debug-builders): f.debug_struct("Location").field("file", ...)
  //     .field("line", ...).field("column", ...).finish()
  if (f.alternate()) {
    VELK_TRY(f.write_str("Location {\n    file: "));
    VELK_TRY(Debug<Str>::fmt(file_of(loc), f));
    return velk::write<",\n    line: {},\n    column: {},\n}}">(f, loc.line,
                                                                loc.col);
  }
  VELK_TRY(f.write_str("Location { file: "));
  VELK_TRY(Debug<Str>::fmt(file_of(loc), f));
  return velk::write<", line: {}, column: {} }}">(f, loc.line, loc.col);
}

} // namespace velk::core::fmt
