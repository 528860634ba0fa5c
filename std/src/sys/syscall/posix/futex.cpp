// The futex system call, through the C library's syscall(2).
#include "std/src/sys/syscall/posix/futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "std/src/sys/fault_injection/fault_injection.h"
#include "std/src/sys/syscall/posix/cvt.h"

namespace velk::std::sys::syscall::posix {

namespace fi = sys::fault_injection;

// Neither futex call has a byte count to shorten, so the check gets length 0 and only the
// verdict's error matters; a nonzero one makes the caller return before entering the kernel.
static io::Result<Unit> seam(fi::Call call) {
  fi::Verdict v = fi::check(call, 0);
  if (v.error != 0)
    return Err(io::Error::from_raw_os_error(v.error));
  return Ok();
}

io::Result<Unit> futex_wait_bitset(const void *word, u32 expected,
                                   const ::timespec *deadline) {
  VELK_TRY(seam(fi::Call::FutexWait));
  // The bitset form takes an absolute deadline where plain FUTEX_WAIT takes a relative one, and
  // matching any bit lets the plain FUTEX_WAKE below reach it.
  VELK_TRY(
      cvt(::syscall(SYS_futex, word, FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG,
                    expected, deadline, nullptr, FUTEX_BITSET_MATCH_ANY)));
  return Ok();
}

io::Result<usize> futex_wake(const void *word, i32 count) {
  VELK_TRY(seam(fi::Call::FutexWake));
  VELK_TRY_ASSIGN(
      long woken,
      cvt(::syscall(SYS_futex, word, FUTEX_WAKE | FUTEX_PRIVATE_FLAG, count)));
  return Ok(static_cast<usize>(woken));
}

} // namespace velk::std::sys::syscall::posix
