// The error of a thread-local value accessed during or after its thread's
// teardown.
#include "std/src/thread/local.h"

#include "core/src/panicking.h"

namespace velk::std::thread::local {

void panic_access_error(const core::panic::Location &location) {
  core::panicking::panic("cannot access a Thread Local Storage value during "
                         "or after destruction: AccessError",
                         location);
}

} // namespace velk::std::thread::local

namespace velk::core::fmt {

Result Display<std::thread::local::AccessError>::fmt(
    const std::thread::local::AccessError &, Formatter &f) {
  return f.pad("already destroyed");
}

Result Debug<std::thread::local::AccessError>::fmt(
    const std::thread::local::AccessError &, Formatter &f) {
  return f.write_str("AccessError");
}

} // namespace velk::core::fmt
