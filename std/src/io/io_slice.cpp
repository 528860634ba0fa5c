// The broken-contract panics of IoSlice and IoSliceMut.
#include "std/src/io/io_slice.h"

#include "core/src/panicking.h"

namespace velk::std::io::detail {

void io_slice_advance_fail(const core::panic::Location &loc) {
  core::panicking::panic("advancing IoSlice beyond its length", loc);
}

void io_slices_advance_fail(const core::panic::Location &loc) {
  core::panicking::panic("advancing io slices beyond their length", loc);
}

} // namespace velk::std::io::detail
