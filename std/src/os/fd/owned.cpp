// The out-of-line operations of the descriptor types, over the platform's
// descriptor calls.
#include "std/src/os/fd/owned.h"

#include "core/src/panicking.h"
#include "std/src/sys/fd/raw.h"

namespace velk::std::os::fd {

void detail::fd_is_minus_one(const core::panic::Location &loc) {
  core::panicking::panic("fd != -1", loc);
}

io::Result<OwnedFd> BorrowedFd::try_clone_to_owned() const {
  VELK_TRY_ASSIGN(RawFd n, sys::fd::raw::dup_cloexec(fd));
  return Ok(OwnedFd::from_raw_fd(n));
}

void OwnedFd::close_raw(RawFd fd) { sys::fd::raw::close(fd); }

} // namespace velk::std::os::fd
