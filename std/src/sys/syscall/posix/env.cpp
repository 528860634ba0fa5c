/*
 * Changes the process environment through the C library, asking the fault-injection seam first; an
 * injected error returns before the environment is touched.
 */
#include "std/src/sys/syscall/posix/env.h"

#include <stdlib.h>

#include "std/src/sys/fault_injection/fault_injection.h"
#include "std/src/sys/syscall/posix/cvt.h"

namespace velk::std::sys::syscall::posix {

namespace fi = sys::fault_injection;

// Passes length 0 because no bytes are transferred, so only the verdict's error matters.
static io::Result<Unit> seam(fi::Call call) {
  fi::Verdict v = fi::check(call, 0);
  if (v.error != 0)
    return Err(io::Error::from_raw_os_error(v.error));
  return Ok();
}

io::Result<Unit> setenv(const char *name, const char *value) {
  VELK_TRY(seam(fi::Call::Setenv));
  VELK_TRY(cvt(::setenv(name, value, 1)));
  return Ok();
}

io::Result<Unit> unsetenv(const char *name) {
  VELK_TRY(seam(fi::Call::Unsetenv));
  VELK_TRY(cvt(::unsetenv(name)));
  return Ok();
}

} // namespace velk::std::sys::syscall::posix
