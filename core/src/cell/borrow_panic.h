// The panics of a RefCell borrowed against its rules.
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"

namespace velk::core::cell {

// "RefCell already borrowed": a mutable borrow while any borrow is alive.
// Unwinds.
[[noreturn]] VELK_EXPORT void panic_already_borrowed(
    const panic::Location &location = panic::Location::caller());
// "RefCell already mutably borrowed": a shared borrow while a mutable one
// is alive. Unwinds.
[[noreturn]] VELK_EXPORT void panic_already_mutably_borrowed(
    const panic::Location &location = panic::Location::caller());

} // namespace velk::core::cell
