// The contended paths of the futex mutex.
#include "std/src/sys/sync/mutex/futex.h"

#include "core/src/sync/atomic.h"
#include "std/src/sys/pal/posix/futex.h"
#include "std/src/sys/sync/spin/spin.h"

namespace velk::std::sys::sync::mutex::futex {

namespace pal_futex = sys::pal::posix::futex;

static bool is_locked_uncontended(u32 state) { return state == Mutex::LOCKED; }

void Mutex::lock_contended() {
  // A holder that nobody waits for is likely to release soon; waiting it out
  // avoids the cost of a sleep and of marking the word contended.
  spin::SpinEnd<u32> spun =
      spin::spin_while_watching(futex, is_locked_uncontended, false);
  u32 state = spun.value;
  if (state == UNLOCKED && futex.compare_exchange_strong(
                               state, LOCKED, atomic::Acquire, atomic::Relaxed))
    return;
  sleep_until_locked(state, spun.changed_hands);
}

void Mutex::lock_after_wait() {
  u32 state = UNLOCKED;
  if (futex.compare_exchange_strong(state, LOCKED, atomic::Acquire,
                                    atomic::Relaxed))
    return;
  sleep_until_locked(state, false);
}

void Mutex::sleep_until_locked(u32 state, bool changed_hands) {
  for (;;) {
    // Once this thread may sleep, the word must say CONTENDED so that the
    // unlock wakes it. Taking the lock here leaves it CONTENDED even if no
    // one else waits: the price is one unnecessary wake call at unlock.
    if (state != CONTENDED &&
        futex.exchange(CONTENDED, atomic::Acquire) == UNLOCKED)
      return;
    (void)pal_futex::futex_wait(&futex, CONTENDED, None);
    // A lock that changed hands unseen before this thread slept is taken
    // to be still cycling among threads that never sleep.
    spin::SpinEnd<u32> spun =
        spin::spin_while_watching(futex, is_locked_uncontended, changed_hands);
    state = spun.value;
    changed_hands = spun.changed_hands;
  }
}

void Mutex::wake() { (void)pal_futex::futex_wake(&futex); }

} // namespace velk::std::sys::sync::mutex::futex
