// The error of a thread-local value accessed during or after its thread's
// teardown.
#include "std/src/sys/thread_local/access_error.h"

#include "core/src/panicking.h"

namespace velk::std::sys::thread_local_ {

void panic_access_error(const core::panic::Location &location) {
  core::panicking::panic("cannot access a Thread Local Storage value during "
                         "or after destruction: AccessError",
                         location);
}

} // namespace velk::std::sys::thread_local_

namespace velk::core::fmt {

Result Display<std::sys::thread_local_::AccessError>::fmt(
    const std::sys::thread_local_::AccessError &, Formatter &f) {
  return f.pad("already destroyed");
}

Result Debug<std::sys::thread_local_::AccessError>::fmt(
    const std::sys::thread_local_::AccessError &, Formatter &f) {
  return f.write_str("AccessError");
}

} // namespace velk::core::fmt
