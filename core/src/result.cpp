// Panics raised by `Result`.
#include "core/src/result.h"

#include "core/src/panicking.h"

namespace velk::core::result {

// FIXME(fmt): append ": " and the error's debug form once the formatting
// engine can render it.
void unwrap_failed(const char* message, usize message_len, const void*,
                   const void*, const panic::Location& location) {
  panicking::panic(Str(message, message_len), location);
}

} // namespace velk::core::result
