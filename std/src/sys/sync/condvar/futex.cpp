// Waiting and notifying on the futex condition variable.
#include "std/src/sys/sync/condvar/futex.h"

#include "core/src/sync/atomic.h"
#include "std/src/sys/pal/posix/futex.h"

namespace velk::std::sys::sync::condvar::futex {

namespace pal_futex = sys::pal::posix::futex;

bool Condvar::wait_optional_timeout(Mutex &mutex, Option<Duration> timeout) {
  // The counter is read while the mutex is still held: a notifier changes
  // the condition under the mutex and bumps the counter afterwards, so any
  // notification after this point makes the futex wait return at once.
  u32 seen = futex.load(atomic::Relaxed);
  mutex.unlock();
  bool woken = pal_futex::futex_wait(&futex, seen, timeout);
  mutex.lock_after_wait();
  return woken;
}

void Condvar::notify_one() {
  futex.fetch_add(1, atomic::Relaxed);
  (void)pal_futex::futex_wake(&futex);
}

void Condvar::notify_all() {
  futex.fetch_add(1, atomic::Relaxed);
  pal_futex::futex_wake_all(&futex);
}

} // namespace velk::std::sys::sync::condvar::futex
