// The broken-contract panics of IoSlice and IoSliceMut.
#include "std/src/io/io_slice.h"

#include "core/src/fmt/format_args.h"
#include "core/src/panicking.h"

namespace velk::std::io::detail {

void io_slice_advance_fail(const core::panic::Location &loc) {
  core::panicking::panic("advancing IoSlice beyond its length", loc);
}

void io_slices_advance_fail(const core::panic::Location &loc) {
  core::panicking::panic("advancing io slices beyond their length", loc);
}

} // namespace velk::std::io::detail

namespace velk::core::fmt {

// FIXME(debug-builders): f.debug_list().entries(bytes).finish()
static Result byte_list(Slice<const u8> bytes, Formatter &f) {
  if (bytes.is_empty())
    return f.write_str("[]");
  bool pretty = f.alternate();
  if (pretty)
    VELK_TRY(f.write_str("[\n"));
  else
    VELK_TRY(f.write_str("["));
  for (usize i = 0; i < bytes.len(); ++i) {
    if (pretty) {
      VELK_TRY(velk::write<"    {},\n">(f, bytes[i]));
    } else {
      if (i != 0)
        VELK_TRY(f.write_str(", "));
      VELK_TRY(velk::write<"{}">(f, bytes[i]));
    }
  }
  return f.write_str("]");
}

Result Debug<std::io::IoSlice>::fmt(const std::io::IoSlice &s, Formatter &f) {
  return byte_list(s.as_slice(), f);
}
Result Debug<std::io::IoSliceMut>::fmt(const std::io::IoSliceMut &s,
                                       Formatter &f) {
  return byte_list(s.as_slice(), f);
}

} // namespace velk::core::fmt
