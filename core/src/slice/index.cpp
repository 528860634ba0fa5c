// Panics raised by out-of-range element and range indexing.
#include "core/src/fmt/format_args.h"
#include "core/src/panicking.h"
#include "core/src/slice/slice.h"

namespace velk::core::panicking {

// Turns bounds checks that Slice has already found to fail into panics at the location passed in,
// choosing the message for a range by which bound is wrong.
void panic_bounds_check(usize index, usize len,
                        const panic::Location &location) {
  panic_fmt(
      fmt::format_args<
          "index out of bounds: the len is {} but the index is {}">(len, index),
      location);
}

} // namespace velk::core::panicking

namespace velk::core::slice {

void slice_index_fail(usize start, usize end, usize length,
                      const panic::Location &location) {
  // Tested first, so [7, 9) of 5 elements reports the start, though both bounds are too large.
  if (start > length)
    panicking::panic_fmt(
        fmt::format_args<
            "range start index {} out of range for slice of length {}">(start,
                                                                        length),
        location);
  if (end > length)
    panicking::panic_fmt(
        fmt::format_args<
            "range end index {} out of range for slice of length {}">(end,
                                                                      length),
        location);
  // Both bounds fit the length here, so subslice can only have failed on start > end, as with [3,
  // 1) of 5.
  panicking::panic_fmt(
      fmt::format_args<"slice index starts at {} but ends at {}">(start, end),
      location);
}

} // namespace velk::core::slice
