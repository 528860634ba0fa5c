// The broken-contract panics of IoSlice and IoSliceMut.
#include "std/src/io/io_slice.h"

#include "core/src/fmt/format_args.h"
#include "core/src/panicking.h"

namespace velk::std::io::detail {

// Ends a failed advance in a panic at the location the caller passed in, and formats both view
// types through one shared byte-list helper.
void io_slice_advance_fail(const core::panic::Location &loc) {
  core::panicking::panic("advancing IoSlice beyond its length", loc);
}

// Reached from advance_views when every view is dropped and bytes are still left: lengths 2 and 3
// with n = 6 leave 1.
void io_slices_advance_fail(const core::panic::Location &loc) {
  core::panicking::panic("advancing io slices beyond their length", loc);
}

} // namespace velk::std::io::detail

namespace velk::core::fmt {

static Result byte_list(Slice<const u8> bytes, Formatter &f) {
  return f.debug_list().entries(bytes).finish();
}

Result Debug<std::io::IoSlice>::fmt(const std::io::IoSlice &s, Formatter &f) {
  return byte_list(s.as_slice(), f);
}
Result Debug<std::io::IoSliceMut>::fmt(const std::io::IoSliceMut &s,
                                       Formatter &f) {
  return byte_list(s.as_slice(), f);
}

} // namespace velk::core::fmt
