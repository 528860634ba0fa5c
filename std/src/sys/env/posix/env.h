// Reading one environment variable of the process.
#pragma once

#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"

namespace velk::std::sys::env::posix {

// The value of the variable `name` (NUL-terminated), as the C library's
// environment holds it, or None when it is unset. The bytes stay valid
// until the variable is changed; nothing in this library changes the
// environment yet, so callers read them at once.
[[nodiscard]] Option<Slice<const u8>> getenv_bytes(const char *name);

} // namespace velk::std::sys::env::posix
