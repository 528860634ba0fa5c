// What a panic hook receives, and its Display form.
#include "std/src/panic/panic_hook_info.h"

#include "alloc/src/string.h"
#include "core/src/panic/location_fmt.h"
#include "core/src/result.h"

namespace velk::std::panic {

// Finds the text in a panic payload and prints the panic from it. The payload is tried as a Str,
// then as a String; another type gives None, and Display then prints the location alone.
Option<Str> PanicHookInfo::payload_as_str() const {
  if (const Str *s = payload.downcast_ref<Str>())
    return Some(*s);
  if (const String *s = payload.downcast_ref<String>())
    return Some(s->as_str());
  return None;
}

} // namespace velk::std::panic

namespace velk::core::fmt {

Result
Display<std::panic::PanicHookInfo>::fmt(const std::panic::PanicHookInfo &info,
                                        Formatter &f) {
  VELK_TRY(f.write_str("panicked at "));
  // The pointer is dereferenced unchecked, so location must not be null.
  VELK_TRY(Display<panic::Location>::fmt(*info.location, f));
  Option<Str> text = info.payload_as_str();
  if (text.is_some()) {
    VELK_TRY(f.write_str(":\n"));
    VELK_TRY(f.write_str(*text));
  }
  return Ok();
}

} // namespace velk::core::fmt
