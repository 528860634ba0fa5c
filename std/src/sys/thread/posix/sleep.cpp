// Sleeping with nanosleep and clock_nanosleep, and sched_yield.
#include "std/src/sys/thread/posix/sleep.h"

#include <errno.h>
#include <time.h>

#include "core/src/cxx/limits.h"
#include "core/src/macros/assert.h"
#include "std/src/sys/syscall/posix/cvt.h"
#include "std/src/sys/syscall/posix/time.h"

namespace velk::std::sys::thread::posix {

namespace sc = sys::syscall::posix;

// The most seconds one nanosleep takes: its field is a signed 64-bit count.
static constexpr u64 MAX_SECS_PER_CALL =
    static_cast<u64>(cxx::numeric_limits<i64>::max());

void sleep(core::time::Duration duration) {
  u64 secs = duration.as_secs();
  long nsecs = static_cast<long>(duration.subsec_nanos());
  // Each call sleeps what it can of the remaining seconds and all the
  // nanoseconds. An interrupted call reports what it had left, which goes
  // back into the remainder, so signals never shorten the whole.
  while (secs > 0 || nsecs > 0) {
    const u64 chunk = secs < MAX_SECS_PER_CALL ? secs : MAX_SECS_PER_CALL;
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(chunk);
    ts.tv_nsec = nsecs;
    secs -= chunk;
    io::Result<Unit> r = sc::nanosleep(&ts, &ts);
    if (r.is_err()) {
      VELK_ASSERT_EQ(sc::is_interrupted(r), true);
      secs += static_cast<u64>(ts.tv_sec);
      nsecs = ts.tv_nsec;
    } else {
      nsecs = 0;
    }
  }
}

void sleep_until(const pal::posix::time::Timespec &deadline) {
  const struct timespec ts = deadline.as_timespec();
  for (;;) {
    io::Result<Unit> r =
        sc::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
    if (sc::is_interrupted(r))
      continue;
    VELK_ASSERT_EQ(r.is_ok(), true,
                   "timespec is in range,\n                         clockid "
                   "is valid and kernel should support it");
    return;
  }
}

void yield_now() { VELK_ASSERT_EQ(sc::sched_yield().is_ok(), true); }

} // namespace velk::std::sys::thread::posix
