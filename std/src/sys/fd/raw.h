// The descriptor calls beneath the descriptor types: duplication and
// closing, on plain numbers.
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

} // namespace velk::std::sys::fd::raw
