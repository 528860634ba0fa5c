// The kernel copy calls, one typed wrapper each: a mechanism that a test
// refused (fault_injection::refuse) fails at once, then the seam's plan is
// consulted by the call's name, then one call is made; no retry.
//
//   io::Result<usize> n = sc::copy_file_range(in, out, chunk);
//   io::Result<usize> m = sc::splice(pipe_in, out, chunk);
#pragma once

#include "core/src/primitive.h"
#include "std/src/io/error.h"
#include "std/src/sys/syscall/posix/fd.h"

namespace velk::std::sys::syscall::posix {

// `copy_file_range(in, NULL, out, NULL, len, 0)`: the C library's function
// when the loader found one (glibc 2.27 and later), else the system call.
[[nodiscard]] io::Result<usize> copy_file_range(RawFd in, RawFd out, usize len);
// `sendfile64(out, in, NULL, len)`.
[[nodiscard]] io::Result<usize> sendfile(RawFd out, RawFd in, usize len);
// `splice(in, NULL, out, NULL, len, 0)`.
[[nodiscard]] io::Result<usize> splice(RawFd in, RawFd out, usize len);

} // namespace velk::std::sys::syscall::posix
