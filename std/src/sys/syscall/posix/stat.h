// The file-status calls, one typed wrapper each; the records are the C
// library's, which only code that includes <sys/stat.h> can fill in.
//
//   struct statx buf {};
//   io::Result<Unit> r = sc::statx(fd, "", AT_EMPTY_PATH, STATX_ALL, &buf);
#pragma once

#include "core/src/primitive.h"
#include "std/src/io/error.h"
#include "std/src/sys/syscall/posix/fd.h"

struct statx;
struct stat64;

namespace velk::std::sys::syscall::posix {

// `statx(dirfd, path, flags, mask, buf)`: the C library's function when the
// loader found one (glibc 2.28 and later), else the system call. Fails at
// once when a test refused the mechanism (fault_injection::refuse). A null
// `path` or `buf` reaches the kernel, which fails with EFAULT.
[[nodiscard]] io::Result<Unit> statx(RawFd dirfd, const char *path, i32 flags,
                                     u32 mask, struct ::statx *buf);
// `fstat64(fd, buf)`.
[[nodiscard]] io::Result<Unit> fstat(RawFd fd, struct ::stat64 *buf);

} // namespace velk::std::sys::syscall::posix
