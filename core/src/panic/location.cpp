// The Display and Debug forms of a Location.
#include "core/src/panic/location_fmt.h"

#include "core/src/fmt/format_args.h"
#include "core/src/fmt/text.h"
#include "core/src/result.h"
#include "core/src/str/str.h"

namespace velk::core::fmt {

// Renders a source position as text; both forms take the file name through one helper that uses
// the stored length, so the name is not scanned again for its terminator.
static Str file_of(const panic::Location &loc) {
  return Str(loc.file, loc.file_len);
}

Result Display<panic::Location>::fmt(const panic::Location &loc, Formatter &f) {
  return velk::write<"{}:{}:{}">(f, file_of(loc), loc.line, loc.col);
}

Result Debug<panic::Location>::fmt(const panic::Location &loc, Formatter &f) {
  // The `col` member is printed under the label "column".
  return f.debug_struct_field3_finish("Location", "file", file_of(loc), "line",
                                      loc.line, "column", loc.col);
}

} // namespace velk::core::fmt
