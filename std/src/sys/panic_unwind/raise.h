// Handing an exception object to the unwinder.
#pragma once

#include "core/src/primitive.h"

namespace velk::std::sys::panic_unwind::imp {

// Raises the exception whose unwinder header is at `header`. Returns only
// when unwinding could not start, with the unwinder's reason code (3 when a
// frame's table refused the search, 5 when no frame took the exception),
// repaired where the unwinder loses it.
[[nodiscard]] u32 raise_exception(void *header);

} // namespace velk::std::sys::panic_unwind::imp
