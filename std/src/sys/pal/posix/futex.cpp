// The futex system calls behind every blocking primitive.
#include "std/src/sys/pal/posix/futex.h"

#include "core/src/sync/atomic.h"
#include "std/src/sys/pal/posix/time.h"
#include "std/src/sys/syscall/posix/futex.h"

#include <errno.h>
#include <time.h>

namespace velk::std::sys::pal::posix::futex {

namespace sc = sys::syscall::posix;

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
    io::Result<Unit> r = sc::futex_wait_bitset(word, expected, deadline_ptr);
    if (r.is_err()) {
      const Option<int> err = r.error_ref().raw_os_error();
      // Interrupted: wait again towards the same deadline, unless the word
      // moved on meanwhile.
      if (err == Some(EINTR)) {
        if (load(word) != expected)
          return true;
        continue;
      }
      if (err == Some(ETIMEDOUT))
        return false;
    }
    return true;
  }
}

static bool wake_on(const void *word, int count) {
  io::Result<usize> woken = sc::futex_wake(word, count);
  return woken.is_ok() && woken.value_ref() > 0;
}

static u32 load_unsigned(const void *word) {
  return static_cast<const Atomic<u32> *>(word)->load(atomic::Relaxed);
}

static u32 load_signed(const void *word) {
  return static_cast<u32>(
      static_cast<const Atomic<i32> *>(word)->load(atomic::Relaxed));
}

bool futex_wait(const Atomic<u32> *futex, u32 expected,
                Option<Duration> timeout) {
  return wait_on(futex, load_unsigned, expected, timeout);
}

bool futex_wake(const Atomic<u32> *futex) { return wake_on(futex, 1); }

void futex_wake_all(const Atomic<u32> *futex) {
  (void)wake_on(futex, WAKE_ALL_COUNT);
}

bool futex_wait(const Atomic<i32> *futex, i32 expected,
                Option<Duration> timeout) {
  return wait_on(futex, load_signed, static_cast<u32>(expected), timeout);
}

bool futex_wake(const Atomic<i32> *futex) { return wake_on(futex, 1); }

void futex_wake_all(const Atomic<i32> *futex) {
  (void)wake_on(futex, WAKE_ALL_COUNT);
}

} // namespace velk::std::sys::pal::posix::futex
