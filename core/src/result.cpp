// Panics raised by `Result`.
#include "core/src/result.h"

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/rt.h"
#include "core/src/panicking.h"

namespace velk::core::result {

// Ends a failed unwrap in a panic, handing the message and the error to the formatter as
// type-erased pointers, each paired with the function that renders it.
static fmt::Result write_message(const void *message, fmt::Formatter &f) {
  return f.write_str(*static_cast<const Str *>(message));
}

void unwrap_failed(const char *message, usize message_len, const void *value,
                   DebugFn debug, const panic::Location &location) {
  Str text(message, message_len);
  // `unwrap_err` passes null for both, as an `Ok` result holds no error to show.
  if (debug == nullptr || value == nullptr)
    panicking::panic(text, location);
  const Str pieces[] = {"", ": "};
  const fmt::rt::Argument args[] = {
      fmt::rt::Argument::new_value(&text, &write_message),
      fmt::rt::Argument::new_value(value, debug)};
  panicking::panic_fmt(fmt::Arguments{pieces, args, {}}, location);
}

} // namespace velk::core::result
