// The descriptor surface on plain numbers, implemented once: duplication,
// closing, the descriptor flags and the terminal test. OwnedFd, BorrowedFd
// and FileDesc forward here, and the types built on FileDesc reach it
// through std/src/sys/fd/descriptor.h.
#pragma once

#include "core/src/primitive.h"
#include "std/src/io/error.h"

namespace velk::std::sys::fd::raw {

// `fcntl(fd, F_DUPFD_CLOEXEC, 3)`: the lowest free number from 3 on,
// close-on-exec.
[[nodiscard]] io::Result<i32> dup_cloexec(i32 fd);
// `close(fd)`, its result ignored: after close the number is released even
// when the call reports an error, so it is never retried.
void close(i32 fd);
// `isatty(fd)`: whether `fd` is open and refers to a terminal. A closed
// descriptor or any other file is simply not one.
[[nodiscard]] bool is_terminal(i32 fd);
// Sets FD_CLOEXEC unless it is set already (`fcntl` F_GETFD, then F_SETFD).
[[nodiscard]] io::Result<Unit> set_cloexec(i32 fd);
// `ioctl(fd, FIONBIO, &on)`.
[[nodiscard]] io::Result<Unit> set_nonblocking(i32 fd, bool on);

} // namespace velk::std::sys::fd::raw
