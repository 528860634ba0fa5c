// The futex condition variable: a 32-bit notification counter that waiters
// sleep on.
//
//   // waiter                               // notifier
//   m.lock();                               m.lock();
//   while (!ready) cv.wait(m);              ready = true;
//   m.unlock();                             m.unlock();
//                                           cv.notify_one();
//
// Wake-ups may be spurious, so waiters loop on their condition. A
// notification reaches only threads that are already waiting.
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"
#include "core/src/time.h"
#include "std/src/sys/sync/mutex/futex.h"

namespace velk::std::sys::sync::condvar::futex {

using core::time::Duration;
using mutex::futex::Mutex;

class Condvar {
public:
  constexpr Condvar() = default;
  Condvar(const Condvar &) = delete;
  Condvar &operator=(const Condvar &) = delete;

  // Releases `mutex` (which the caller holds), sleeps until notified or
  // woken spuriously, and takes `mutex` again before returning.
  void wait(Mutex &mutex) { (void)wait_optional_timeout(mutex, None); }

  // As `wait`, giving up after `timeout`; false when the wait timed out. A
  // timeout too large for a deadline waits without one.
  [[nodiscard]] bool wait_timeout(Mutex &mutex, Duration timeout) {
    return wait_optional_timeout(mutex, Some(timeout));
  }

  // Wakes one waiting thread, if any.
  VELK_EXPORT void notify_one();
  // Wakes every waiting thread.
  VELK_EXPORT void notify_all();

  [[nodiscard]] VELK_EXPORT bool
  wait_optional_timeout(Mutex &mutex, Option<Duration> timeout);

private:
  Atomic<u32> futex{0};
};

static_assert(sizeof(Condvar) == sizeof(u32));
static_assert(cxx::is_trivially_destructible_v<Condvar>);

} // namespace velk::std::sys::sync::condvar::futex
