// The futex system calls behind every blocking primitive.
#include "std/src/sys/pal/posix/futex.h"

#include "core/src/cxx/atomic.h"
#include "std/src/sys/pal/posix/time.h"

#include <cerrno>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velk::std::sys::pal::posix::futex {

static constexpr int WAKE_ALL_COUNT = 2147483647;

// The absolute monotonic deadline `timeout` from now, or None when the sum
// does not fit (the wait then has no deadline at all).
static Option<timespec> deadline_after(Duration timeout) {
  Option<time::Timespec> deadline =
      time::Timespec::now(time::CLOCK_ID_MONOTONIC)
          .checked_add_duration(timeout);
  if (deadline.is_none())
    return None;
  return Some(deadline->as_timespec());
}

// `word` is the address the kernel compares and sleeps on; it never writes
// through it for FUTEX_WAIT_BITSET or FUTEX_WAKE.
static bool wait_on(const void *word, u32 (*load)(const void *), u32 expected,
                    Option<Duration> timeout) {
  // A word that has already moved on needs neither a clock read nor a call.
  if (load(word) != expected)
    return true;
  // The deadline is fixed once, so that interrupted waits resume towards it
  // rather than starting the time-out afresh.
  Option<timespec> deadline = None;
  if (timeout.is_some())
    deadline = deadline_after(*timeout);
  const timespec *deadline_ptr = deadline.as_ptr();
  for (;;) {
    long r = syscall(SYS_futex, word, FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG,
                     expected, deadline_ptr, nullptr, FUTEX_BITSET_MATCH_ANY);
    if (r < 0) {
      int err = errno;
      if (err == EINTR) {
        if (load(word) != expected)
          return true;
        continue;
      }
      if (err == ETIMEDOUT)
        return false;
    }
    return true;
  }
}

static bool wake_on(const void *word, int count) {
  long r = syscall(SYS_futex, word, FUTEX_WAKE | FUTEX_PRIVATE_FLAG, count);
  return r > 0;
}

static u32 load_unsigned(const void *word) {
  return static_cast<const cxx::atomic<u32> *>(word)->load(
      cxx::memory_order_relaxed);
}

static u32 load_signed(const void *word) {
  return static_cast<u32>(static_cast<const cxx::atomic<i32> *>(word)->load(
      cxx::memory_order_relaxed));
}

bool futex_wait(const cxx::atomic<u32> *futex, u32 expected,
                Option<Duration> timeout) {
  return wait_on(futex, load_unsigned, expected, timeout);
}

bool futex_wake(const cxx::atomic<u32> *futex) { return wake_on(futex, 1); }

void futex_wake_all(const cxx::atomic<u32> *futex) {
  (void)wake_on(futex, WAKE_ALL_COUNT);
}

bool futex_wait(const cxx::atomic<i32> *futex, i32 expected,
                Option<Duration> timeout) {
  return wait_on(futex, load_signed, static_cast<u32>(expected), timeout);
}

bool futex_wake(const cxx::atomic<i32> *futex) { return wake_on(futex, 1); }

void futex_wake_all(const cxx::atomic<i32> *futex) {
  (void)wake_on(futex, WAKE_ALL_COUNT);
}

} // namespace velk::std::sys::pal::posix::futex
