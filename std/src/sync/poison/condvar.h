// `Condvar`: lets a thread sleep until another thread says the state behind
// a `Mutex` has changed.
//
//   constinit Mutex<bool> READY{false};
//   constinit Condvar CV;
//   // waiter
//   auto g = READY.lock().unwrap();
//   while (!*g) g = CV.wait(static_cast<MutexGuard<bool>&&>(g)).unwrap();
//   // or: auto g = CV.wait_while(READY.lock().unwrap(),
//   //                            [](bool& r) { return !r; }).unwrap();
//   // notifier
//   *READY.lock().unwrap() = true;
//   CV.notify_one();
//
// Wake-ups may be spurious; `wait_while` and `wait_timeout_while` loop for
// the caller. A notification reaches only threads already waiting.
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/cxx/utility.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/result.h"
#include "core/src/time.h"
#include "std/src/sync/poison/mutex.h"
#include "std/src/sync/poison/poison.h"
#include "std/src/sys/sync/condvar/futex.h"
#include "std/src/time.h"

namespace velk::std::sync::poison::condvar {

using core::time::Duration;
using mutex::MutexGuard;

// Whether a timed wait ended because its time ran out.
class WaitTimeoutResult {
public:
  explicit constexpr WaitTimeoutResult(bool timed_out_flag)
      : timed_out_value(timed_out_flag) {}
  [[nodiscard]] constexpr bool timed_out() const { return timed_out_value; }

private:
  bool timed_out_value;
};

template <class T>
using TimedWait = cxx::pair<MutexGuard<T>, WaitTimeoutResult>;

class Condvar {
public:
  constexpr Condvar() = default;
  Condvar(const Condvar &) = delete;
  Condvar &operator=(const Condvar &) = delete;

  // Releases the guard's mutex, sleeps until notified (or spuriously woken)
  // and takes the mutex again. The error form says the mutex was poisoned
  // when it was taken again; the guard is inside either way.
  template <class T>
  [[nodiscard]] LockResult<MutexGuard<T>> wait(MutexGuard<T> guard) {
    inner.wait(guard.lock->inner);
    return relocked(static_cast<MutexGuard<T> &&>(guard));
  }

  // Waits while `condition(value)` holds, re-checking after each wake-up.
  template <class T, class Pred>
  requires cxx::is_invocable_r_v<bool, Pred &, T &>
  [[nodiscard]] LockResult<MutexGuard<T>> wait_while(MutexGuard<T> guard,
                                                     Pred condition) {
    while (condition(*guard))
      inner.wait(guard.lock->inner);
    return relocked(static_cast<MutexGuard<T> &&>(guard));
  }

  // As `wait`, giving up after `timeout`; the second member says whether
  // the time ran out. A timeout too large for a deadline waits without one.
  template <class T>
  [[nodiscard]] LockResult<TimedWait<T>> wait_timeout(MutexGuard<T> guard,
                                                      Duration timeout) {
    bool woken = inner.wait_timeout(guard.lock->inner, timeout);
    return relocked_timed(static_cast<MutexGuard<T> &&>(guard), !woken);
  }

  // Waits while `condition(value)` holds, for at most `timeout` in all.
  // Timed out means the condition still held when the time ran out.
  template <class T, class Pred>
  requires cxx::is_invocable_r_v<bool, Pred &, T &>
  [[nodiscard]] LockResult<TimedWait<T>>
  wait_timeout_while(MutexGuard<T> guard, Duration timeout, Pred condition);

  // Wakes one waiting thread, if any.
  void notify_one() { inner.notify_one(); }
  // Wakes every waiting thread.
  void notify_all() { inner.notify_all(); }

private:
  template <class T>
  static LockResult<MutexGuard<T>> relocked(MutexGuard<T> guard) {
    if (guard.lock->poison.get())
      return Err(
          PoisonError<MutexGuard<T>>(static_cast<MutexGuard<T> &&>(guard)));
    return Ok(static_cast<MutexGuard<T> &&>(guard));
  }
  template <class T>
  static LockResult<TimedWait<T>> relocked_timed(MutexGuard<T> guard,
                                                 bool timed_out) {
    bool poisoned = guard.lock->poison.get();
    TimedWait<T> pair(static_cast<MutexGuard<T> &&>(guard),
                      WaitTimeoutResult(timed_out));
    if (poisoned)
      return Err(PoisonError<TimedWait<T>>(static_cast<TimedWait<T> &&>(pair)));
    return Ok(static_cast<TimedWait<T> &&>(pair));
  }

  sys::sync::condvar::futex::Condvar inner;
};

template <class T, class Pred>
requires cxx::is_invocable_r_v<bool, Pred &, T &> LockResult<TimedWait<T>>
Condvar::wait_timeout_while(MutexGuard<T> guard, Duration timeout,
                            Pred condition) {
  const std::time::Instant start = std::time::Instant::now();
  for (;;) {
    if (!condition(*guard))
      return relocked_timed(static_cast<MutexGuard<T> &&>(guard), false);
    // Each wake-up waits only for what is left of the whole budget.
    Duration elapsed = start.elapsed();
    Option<Duration> left = timeout.checked_sub(elapsed);
    if (left.is_none() || left->is_zero())
      return relocked_timed(static_cast<MutexGuard<T> &&>(guard), true);
    (void)inner.wait_timeout(guard.lock->inner, *left);
  }
}

} // namespace velk::std::sync::poison::condvar

namespace velk::core::fmt {

// "Condvar { .. }".
template <> struct Debug<std::sync::poison::condvar::Condvar> {
  VELK_EXPORT static Result fmt(const std::sync::poison::condvar::Condvar &c,
                                Formatter &f);
};

} // namespace velk::core::fmt

namespace velk::std::sync {
using poison::condvar::Condvar;
using poison::condvar::WaitTimeoutResult;
} // namespace velk::std::sync

namespace velk::core::fmt {
// 'WaitTimeoutResult(true)'.
template <> struct Debug<std::sync::poison::condvar::WaitTimeoutResult> {
  static Result fmt(const std::sync::poison::condvar::WaitTimeoutResult &r,
                    Formatter &f) {
    return f.debug_tuple_field1_finish("WaitTimeoutResult", r.timed_out());
  }
};
} // namespace velk::core::fmt
