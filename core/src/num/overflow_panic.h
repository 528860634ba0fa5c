// The panics of integer arithmetic that overflows, each a separate function
// with its fixed message, so that a checked operation's slow path is one
// call.
//
//   if (__builtin_add_overflow(a, b, &sum)) num::overflow_panic::add();
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"

namespace velk::core::num::overflow_panic {

// "attempt to add with overflow"; each of these unwinds.
[[noreturn]] VELK_EXPORT void
add(const panic::Location &location = panic::Location::caller());
// "attempt to subtract with overflow"
[[noreturn]] VELK_EXPORT void
sub(const panic::Location &location = panic::Location::caller());
// "attempt to multiply with overflow"
[[noreturn]] VELK_EXPORT void
mul(const panic::Location &location = panic::Location::caller());
// "attempt to divide with overflow"
[[noreturn]] VELK_EXPORT void
div(const panic::Location &location = panic::Location::caller());
// "attempt to calculate the remainder with overflow"
[[noreturn]] VELK_EXPORT void
rem(const panic::Location &location = panic::Location::caller());
// "attempt to negate with overflow"
[[noreturn]] VELK_EXPORT void
neg(const panic::Location &location = panic::Location::caller());
// "attempt to shift left with overflow"
[[noreturn]] VELK_EXPORT void
shl(const panic::Location &location = panic::Location::caller());
// "attempt to shift right with overflow"
[[noreturn]] VELK_EXPORT void
shr(const panic::Location &location = panic::Location::caller());

} // namespace velk::core::num::overflow_panic

namespace velk::core::num::int_sqrt {

// "argument of integer square root cannot be negative"; unwinds.
[[noreturn]] VELK_EXPORT void panic_for_negative_argument(
    const panic::Location &location = panic::Location::caller());

} // namespace velk::core::num::int_sqrt
