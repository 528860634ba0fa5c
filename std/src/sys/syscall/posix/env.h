// The environment-changing calls of the C library, one typed wrapper each.
// The caller holds the environment lock (sys/env/posix/env.h).
//
//   io::Result<Unit> r = sc::setenv("NAME", "value");
#pragma once

#include "core/src/primitive.h"
#include "std/src/io/error.h"

namespace velk::std::sys::syscall::posix {

// `setenv(name, value, 1)`: an existing value is overwritten.
[[nodiscard]] io::Result<Unit> setenv(const char *name, const char *value);
// `unsetenv(name)`.
[[nodiscard]] io::Result<Unit> unsetenv(const char *name);

} // namespace velk::std::sys::syscall::posix
