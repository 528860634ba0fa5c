// The current-directory call.
#include "std/src/sys/syscall/posix/cwd.h"

#include <unistd.h>

#include "std/src/sys/fault_injection/fault_injection.h"

namespace velk::std::sys::syscall::posix {

namespace fi = sys::fault_injection;

// getcwd signals failure with a null pointer, not -1, so cvt does not fit and errno is read here
// directly. An injected error leaves buf untouched.
io::Result<Unit> getcwd(char *buf, usize size) {
  fi::Verdict v = fi::check(fi::Call::Getcwd, 0);
  if (v.error != 0)
    return Err(io::Error::from_raw_os_error(v.error));
  if (::getcwd(buf, size) == nullptr)
    return Err(io::Error::last_os_error());
  return Ok();
}

} // namespace velk::std::sys::syscall::posix
