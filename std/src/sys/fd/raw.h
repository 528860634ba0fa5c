// The descriptor calls beneath the descriptor types: duplication, closing
// and the terminal test, on plain numbers.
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

} // namespace velk::std::sys::fd::raw
