// Anonymous pipes: `pipe2` with O_CLOEXEC.
#pragma once

#include "std/src/io/error.h"
#include "std/src/sys/fd/unix.h"

namespace velk::std::sys::pal::unix::pipe {

struct AnonPipes {
  fd::unix::FileDesc read;
  fd::unix::FileDesc write;
};

// A new pipe, both ends close-on-exec, the read end first.
[[nodiscard]] io::Result<AnonPipes> anon_pipe();

} // namespace velk::std::sys::pal::unix::pipe
