// The current-directory call, one typed wrapper.
//
//   char buf[512];
//   io::Result<Unit> r = sc::getcwd(buf, sizeof buf);   // ERANGE: too small
#pragma once

#include "core/src/primitive.h"
#include "std/src/io/error.h"

namespace velk::std::sys::syscall::posix {

// `getcwd(buf, size)`: the name of the current directory with its NUL in
// `buf`, or the error (ERANGE when `size` bytes do not hold it).
[[nodiscard]] io::Result<Unit> getcwd(char *buf, usize size);

} // namespace velk::std::sys::syscall::posix
