// Anonymous pipes over pipe2.
#include "std/src/sys/pal/posix/pipe.h"

#include <fcntl.h>

#include "std/src/sys/syscall/posix/fd.h"

namespace velk::std::sys::pal::posix::pipe {

io::Result<AnonPipes> anon_pipe() {
  VELK_TRY_ASSIGN(syscall::posix::PipeFds fds,
                  syscall::posix::pipe2(O_CLOEXEC));
  // from_raw_fd turns a -1 the kernel should never hand out into the
  // "fd != -1" panic.
  return Ok(AnonPipes{fd::posix::FileDesc::from_raw_fd(fds.read),
                      fd::posix::FileDesc::from_raw_fd(fds.write)});
}

} // namespace velk::std::sys::pal::posix::pipe
