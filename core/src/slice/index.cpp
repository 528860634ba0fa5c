// Panics raised by out-of-range element and range indexing.
#include "core/src/panicking.h"
#include "core/src/slice/slice.h"

namespace velk::core::panicking {

// FIXME(fmt): "index out of bounds: the len is {len} but the index is {index}"
// once integers can be formatted.
void panic_bounds_check(usize, usize, const panic::Location& location) {
  panic("index out of bounds", location);
}

} // namespace velk::core::panicking

namespace velk::core::slice {

// FIXME(fmt): the three range messages with their numbers.
void slice_index_fail(usize, usize, usize, const panic::Location& location) {
  panicking::panic("slice index out of range", location);
}

} // namespace velk::core::slice
