// Sleeping with nanosleep and clock_nanosleep, and sched_yield.
#include "std/src/sys/thread/posix/sleep.h"

#include <errno.h>
#include <sched.h>
#include <time.h>

#include "core/src/cxx/limits.h"
#include "core/src/macros/assert.h"

namespace velk::std::sys::thread::posix {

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
    if (nanosleep(&ts, &ts) == -1) {
      const int err = errno;
      VELK_ASSERT_EQ(err, EINTR);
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
    const int r = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
    if (r == EINTR)
      continue;
    VELK_ASSERT_EQ(r, 0,
                   "timespec is in range,\n                         clockid "
                   "is valid and kernel should support it");
    return;
  }
}

void yield_now() {
  const int r = sched_yield();
  VELK_ASSERT_EQ(r, 0);
}

} // namespace velk::std::sys::thread::posix
