// The out-of-line operations of the descriptor types, over the platform's
// descriptor calls.
#include "std/src/os/fd/owned.h"

#include "core/src/fmt/format_args.h"
#include "core/src/panicking.h"
#include "std/src/sys/fd/raw.h"

namespace velk::std::os::fd {

// Holds the out-of-line half of the descriptor types, whose inline members test for -1 and pass a
// raw number on. Cloning through either type and closing end in the platform calls here.
void detail::fd_is_minus_one(const core::panic::Location &loc) {
  core::panicking::panic("fd != -1", loc);
}

io::Result<OwnedFd> BorrowedFd::try_clone_to_owned() const {
  // A failed duplication returns its error from here, so from_raw_fd, which panics on -1, sees
  // only a number reported as a success.
  VELK_TRY_ASSIGN(RawFd n, sys::fd::raw::dup_cloexec(fd));
  return Ok(OwnedFd::from_raw_fd(n));
}

bool BorrowedFd::is_terminal() const { return sys::fd::raw::is_terminal(fd); }

// Reached only through reset(), which skips -1.
void OwnedFd::close_raw(RawFd fd) { sys::fd::raw::close(fd); }

} // namespace velk::std::os::fd

namespace velk::core::fmt {

static Result fd_struct(Str name, std::os::fd::RawFd fd, Formatter &f) {
  return f.debug_struct_field1_finish(name, "fd", fd);
}

Result Debug<std::os::fd::OwnedFd>::fmt(const std::os::fd::OwnedFd &fd,
                                        Formatter &f) {
  return fd_struct("OwnedFd", fd.as_raw_fd(), f);
}
Result Debug<std::os::fd::BorrowedFd>::fmt(const std::os::fd::BorrowedFd &fd,
                                           Formatter &f) {
  return fd_struct("BorrowedFd", fd.as_raw_fd(), f);
}

} // namespace velk::core::fmt
