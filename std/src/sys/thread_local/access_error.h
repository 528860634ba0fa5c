// The error of a thread-local value accessed during or after its thread's
// teardown, which the storages of native/ report; std::thread::local names
// it for programs.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"

namespace velk::std::sys::thread_local_ {

// A thread-local value was used after its destructor had started. Display
// form "already destroyed"; debug form "AccessError".
struct AccessError {
  friend constexpr bool operator==(AccessError, AccessError) { return true; }
};

// Panics with "cannot access a Thread Local Storage value during or after
// destruction: AccessError" at `location`.
[[noreturn]] VELK_EXPORT void
panic_access_error(const core::panic::Location &location);

} // namespace velk::std::sys::thread_local_

namespace velk::core::fmt {
template <> struct Display<std::sys::thread_local_::AccessError> {
  VELK_EXPORT static Result fmt(const std::sys::thread_local_::AccessError &e,
                                Formatter &f);
};
template <> struct Debug<std::sys::thread_local_::AccessError> {
  VELK_EXPORT static Result fmt(const std::sys::thread_local_::AccessError &e,
                                Formatter &f);
};
} // namespace velk::core::fmt
