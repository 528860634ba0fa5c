// Anonymous pipes: `pipe2` with O_CLOEXEC.
#pragma once

#include "std/src/io/error.h"
#include "std/src/sys/fd/posix/file_desc.h"

namespace velk::std::sys::pal::posix::pipe {

struct AnonPipes {
  fd::posix::FileDesc read;
  fd::posix::FileDesc write;
};

// A new pipe, both ends close-on-exec, the read end first.
[[nodiscard]] io::Result<AnonPipes> anon_pipe();

} // namespace velk::std::sys::pal::posix::pipe
