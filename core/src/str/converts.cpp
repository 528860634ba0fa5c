// The texts of Utf8Error.
#include "core/src/str/converts.h"

#include "core/src/fmt/format_args.h"

namespace velk::core::fmt {

// Writes a Utf8Error as a sentence or as a field dump, in both testing error_len before
// dereferencing it, since each case has its own compile-time format string and argument count.
Result Display<str::Utf8Error>::fmt(const str::Utf8Error &e, Formatter &f) {
  if (e.error_len.is_some())
    return velk::write<"invalid utf-8 sequence of {} bytes from index {}">(
        f, *e.error_len, e.valid_up_to);
  return velk::write<"incomplete utf-8 byte sequence from index {}">(
      f, e.valid_up_to);
}

Result Debug<str::Utf8Error>::fmt(const str::Utf8Error &e, Formatter &f) {
  // Doubled braces print as single ones; valid_up_to is passed first here, the reverse of the
  // Display order.
  if (e.error_len.is_some())
    return velk::write<"Utf8Error {{ valid_up_to: {}, error_len: Some({}) }}">(
        f, e.valid_up_to, *e.error_len);
  return velk::write<"Utf8Error {{ valid_up_to: {}, error_len: None }}">(
      f, e.valid_up_to);
}

} // namespace velk::core::fmt
