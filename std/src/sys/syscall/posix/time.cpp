// The clock and sleep calls.
#include "std/src/sys/syscall/posix/time.h"

#include <sched.h>
#include <time.h>

#include "std/src/sys/fault_injection/fault_injection.h"
#include "std/src/sys/syscall/posix/cvt.h"

namespace velk::std::sys::syscall::posix {

namespace fi = sys::fault_injection;

static io::Result<Unit> seam(fi::Call call) {
  fi::Verdict v = fi::check(call, 0);
  // An injected error returns through the caller's VELK_TRY, so the clock is not read and no sleep
  // begins.
  if (v.error != 0)
    return Err(io::Error::from_raw_os_error(v.error));
  return Ok();
}

io::Result<Unit> clock_gettime(i32 clock, ::timespec *out) {
  VELK_TRY(seam(fi::Call::ClockGettime));
  VELK_TRY(cvt(::clock_gettime(clock, out)));
  return Ok();
}

io::Result<Unit> nanosleep(const ::timespec *request, ::timespec *remain) {
  VELK_TRY(seam(fi::Call::Nanosleep));
  // On EINTR the time left goes to `remain`, which may be `request` itself: 5 s interrupted after
  // 2 s leaves 3 s there.
  VELK_TRY(cvt(::nanosleep(request, remain)));
  return Ok();
}

io::Result<Unit> clock_nanosleep(i32 clock, i32 flags,
                                 const ::timespec *request,
                                 ::timespec *remain) {
  VELK_TRY(seam(fi::Call::ClockNanosleep));
  // The error number is the return value here, so a test for -1 would take EINTR for success; any
  // nonzero result is the error.
  return cvt_nz(::clock_nanosleep(clock, flags, request, remain));
}

io::Result<Unit> sched_yield() {
  VELK_TRY(seam(fi::Call::SchedYield));
  // yield_now asserts success, so an injected error here fails that assertion.
  VELK_TRY(cvt(::sched_yield()));
  return Ok();
}

} // namespace velk::std::sys::syscall::posix
