// Re-raising the payload of a caught panic.
//
//   Result<Unit, BoxAny> r = panic::catch_unwind([] { work(); });
//   if (r.is_err()) { cleanup(); panic::resume_unwind(r.take_error()); }
#pragma once

#include "alloc/src/boxed/any.h"
#include "core/src/macros/attributes.h"

namespace velk::std::panic {

// Unwinds again with `payload`, which the catch point up the stack
// receives as it is. No hook runs and nothing is printed.
[[noreturn]] VELK_EXPORT void resume_unwind(velk::alloc::boxed::BoxAny payload);

} // namespace velk::std::panic
