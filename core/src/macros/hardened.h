// `VELK_HARDENED_CHECK`: a precondition of an unchecked operation, checked
// only in the checked tier (see core/src/macros/config.h).
//
//   constexpr T &operator*() & {
//     VELK_HARDENED_CHECK(present, "`Option::operator*` on a `None` value",
//                         panic::Location::caller());
//     return value;
//   }
//
// A failed check panics without unwinding: the caller's reasoning is already
// wrong, and the code around it assumed the operation cannot fail. The check
// may stand in a constexpr function; at compile time a failed one is an
// error.
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/macros/config.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"

namespace velk::core::panicking {

// Panics, without unwinding, with "unsafe precondition violated: {message}".
// The out-of-line slow path of VELK_HARDENED_CHECK.
[[noreturn]] VELK_EXPORT void
precondition_failed(const char *message, usize length,
                    const panic::Location &location);

template <usize N>
[[noreturn]] inline void precondition_failed(const char (&message)[N],
                                             const panic::Location &location) {
  precondition_failed(message, N - 1, location);
}

} // namespace velk::core::panicking

#if VELK_COPT_HARDENED
#define VELK_HARDENED_CHECK(cond, message, location)                           \
  do {                                                                         \
    if (VELK_UNLIKELY(!(cond)))                                                \
      ::velk::core::panicking::precondition_failed(message, location);         \
  } while (0)
#else
#define VELK_HARDENED_CHECK(cond, message, location)                           \
  do {                                                                         \
    (void)(location);                                                          \
  } while (0)
#endif
