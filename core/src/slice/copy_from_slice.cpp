// The panic of copy_from_slice between views of different lengths.
#include "core/src/fmt/format_args.h"
#include "core/src/panicking.h"
#include "core/src/slice/slice.h"

namespace velk::core::slice {

// Reports both lengths in one panic at the location passed in; it does not compare them itself.
void copy_from_slice_len_mismatch_fail(usize destination, usize source,
                                       const panic::Location &location) {
  // The message names the source first, so the arguments go in the reverse of the parameter order.
  panicking::panic_fmt(
      fmt::format_args<"copy_from_slice: source slice length ({}) does not "
                       "match destination slice length ({})">(source,
                                                              destination),
      location);
}

} // namespace velk::core::slice
