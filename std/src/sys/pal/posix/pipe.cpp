// Anonymous pipes over pipe2.
#include "std/src/sys/pal/posix/pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include "std/src/sys/pal/posix/cvt.h"

namespace velk::std::sys::pal::posix::pipe {

io::Result<AnonPipes> anon_pipe() {
  int fds[2] = {-1, -1};
  VELK_TRY(cvt(::pipe2(fds, O_CLOEXEC)));
  // from_raw_fd turns a -1 the kernel should never hand out into the
  // "fd != -1" panic.
  return Ok(AnonPipes{fd::posix::FileDesc::from_raw_fd(fds[0]),
                      fd::posix::FileDesc::from_raw_fd(fds[1])});
}

} // namespace velk::std::sys::pal::posix::pipe
