// The panics of Vec's index-taking operations.
#include "alloc/src/vec/vec.h"

#include "core/src/fmt/format_args.h"
#include "core/src/panicking.h"

namespace velk::alloc::vec::detail {

namespace fmt = core::fmt;

// An index equal to len is valid for insertion and appends, hence "<=" in the message. Vec calls
// this before it touches an element, so the vector is unchanged when the panic unwinds.
void insert_assert_failed(usize index, usize len,
                          const core::panic::Location &location) {
  core::panicking::panic_fmt(
      fmt::format_args<"insertion index (is {}) should be <= len (is {})">(
          index, len),
      location);
}

// Removal needs an existing element, so index == len fails too, and on an empty vector every index
// does.
void remove_assert_failed(usize index, usize len,
                          const core::panic::Location &location) {
  core::panicking::panic_fmt(
      fmt::format_args<"removal index (is {}) should be < len (is {})">(index,
                                                                        len),
      location);
}

void swap_remove_assert_failed(usize index, usize len,
                               const core::panic::Location &location) {
  core::panicking::panic_fmt(
      fmt::format_args<"swap_remove index (is {}) should be < len (is {})">(
          index, len),
      location);
}

// Splitting at len is allowed and yields an empty tail; with len 3, at = 3 passes and at = 4 ends
// here.
void split_off_assert_failed(usize at, usize len,
                             const core::panic::Location &location) {
  core::panicking::panic_fmt(
      fmt::format_args<"`at` split index (is {}) should be <= len (is {})">(
          at, len),
      location);
}

} // namespace velk::alloc::vec::detail
