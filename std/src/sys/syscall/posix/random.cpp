// getrandom entered glibc in 2.25: a weak reference, with the raw system
// call when the loader did not find it. The number is SYS_getrandom of the
// target, never a literal: 278 on aarch64 is vmsplice on x86_64.
#include "std/src/sys/syscall/posix/random.h"

#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "std/src/sys/fault_injection/fault_injection.h"
#include "std/src/sys/syscall/posix/cvt.h"

#pragma weak getrandom

namespace velk::std::sys::syscall::posix {

namespace fi = sys::fault_injection;

static_assert(GRND_NONBLOCK_FLAG == GRND_NONBLOCK);
#ifdef GRND_INSECURE
static_assert(GRND_INSECURE_FLAG == GRND_INSECURE);
#endif

io::Result<usize> getrandom(u8 *buf, usize len, u32 flags) {
  int refused = fi::refused(fi::Mechanism::Getrandom);
  if (refused != 0)
    return Err(io::Error::from_raw_os_error(refused));
  fi::Verdict v = fi::check(fi::Call::Getrandom, len);
  if (v.error != 0)
    return Err(io::Error::from_raw_os_error(v.error));
  if (&::getrandom != nullptr) {
    VELK_TRY_ASSIGN(ssize_t n, cvt(::getrandom(buf, v.max_len, flags)));
    return Ok(static_cast<usize>(n));
  }
  VELK_TRY_ASSIGN(long n, cvt(::syscall(SYS_getrandom, buf, v.max_len, flags)));
  return Ok(static_cast<usize>(n));
}

} // namespace velk::std::sys::syscall::posix
