// Panics raised by `Option`.
#include "core/src/option.h"

#include "core/src/panicking.h"

namespace velk::core::option {

void unwrap_failed(const panic::Location &location) {
  panicking::panic("called `Option::unwrap()` on a `None` value", location);
}

void expect_failed(const char *message, usize length,
                   const panic::Location &location) {
  // The text is bounded by length, not by a terminator, so message must point to at least that
  // many readable bytes.
  panicking::panic(Str(message, length), location);
}

} // namespace velk::core::option
