// Filling closed standard descriptors with /dev/null.
#include "std/src/sys/pal/posix/standard_fds.h"

#include "core/src/primitive.h"
#include "std/src/sys/pal/posix/abort.h"
#include "std/src/sys/syscall/posix/cvt.h"
#include "std/src/sys/syscall/posix/fd.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>

namespace velk::std::sys::pal::posix {

namespace sc = sys::syscall::posix;

static constexpr int STANDARD_FD_COUNT = 3;
static constexpr int NO_FD = -1;

// Reopens the closed descriptor that is lowest among the free ones. The
// kernel hands out the lowest free number and callers go through 0, 1, 2 in
// order, so the new descriptor lands on the closed one. `null_fd` is the
// /dev/null descriptor opened by an earlier call, or NO_FD.
static void fill(int &null_fd) {
  if (null_fd != NO_FD && sc::dup(null_fd).is_ok())
    return;
  // Neither O_CLOEXEC nor F_DUPFD_CLOEXEC: these are standard descriptors,
  // which programs started later must inherit. An open interrupted by a
  // signal is tried again.
  io::Result<sc::RawFd> opened =
      sc::retry_on_interrupt([] { return sc::open("/dev/null", O_RDWR, 0); });
  if (opened.is_err())
    abort_internal();
  null_fd = opened.value_ref();
}

// For when poll cannot be used: a descriptor is closed exactly when F_GETFD
// fails with EBADF.
static void sanitize_with_fcntl() {
  int null_fd = NO_FD;
  for (int fd = 0; fd < STANDARD_FD_COUNT; ++fd) {
    io::Result<i32> flags = sc::fcntl_getfd(fd);
    if (flags.is_err() && flags.error_ref().raw_os_error() == Some(EBADF))
      fill(null_fd);
  }
}

void sanitize_standard_fds() {
  // No events requested and a zero timeout: poll only reports POLLNVAL for
  // descriptors that are not open, in one call for all three.
  sc::PollFd fds[STANDARD_FD_COUNT] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  io::Result<usize> polled = sc::retry_on_interrupt(
      [&] { return sc::poll(fds, STANDARD_FD_COUNT, 0); });
  if (polled.is_err()) {
    const Option<int> error = polled.error_ref().raw_os_error();
    // Where poll is refused (resource limits, sandboxes), fcntl still tells.
    if (error == Some(EINVAL) || error == Some(EAGAIN) ||
        error == Some(ENOMEM)) {
      sanitize_with_fcntl();
      return;
    }
    abort_internal();
  }
  int null_fd = NO_FD;
  for (const sc::PollFd &p : fds) {
    if ((p.revents & POLLNVAL) != 0)
      fill(null_fd);
  }
}

} // namespace velk::std::sys::pal::posix
