// The futex mutex: one 32-bit word, locked and unlocked with one atomic
// instruction each when there is no contention.
//
//   constinit Mutex m;   // all-zero: unlocked, no construction needed
//   m.lock();
//   ... critical section ...
//   m.unlock();
//
// The mutex is not reentrant and does not remember its owner: locking it
// twice on one thread deadlocks, and unlocking it from a thread that does not
// hold it releases it for whoever holds it.
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"

namespace velk::std::sys::sync::condvar::futex {
class Condvar;
} // namespace velk::std::sys::sync::condvar::futex

namespace velk::std::sys::sync::mutex::futex {

class Mutex {
public:
  // Free.
  static constexpr u32 UNLOCKED = 0;
  // Held, no thread is known to be waiting.
  static constexpr u32 LOCKED = 1;
  // Held, and at least one thread may be sleeping on the word.
  static constexpr u32 CONTENDED = 2;

  constexpr Mutex() = default;
  Mutex(const Mutex &) = delete;
  Mutex &operator=(const Mutex &) = delete;

  // Takes the lock, sleeping until it is free.
  void lock() {
    u32 expected = UNLOCKED;
    if (!futex.compare_exchange_strong(expected, LOCKED, atomic::Acquire,
                                       atomic::Relaxed))
      lock_contended();
  }

  // Takes the lock if it is free; true on success. Never sleeps.
  [[nodiscard]] bool try_lock() {
    u32 expected = UNLOCKED;
    return futex.compare_exchange_strong(expected, LOCKED, atomic::Acquire,
                                         atomic::Relaxed);
  }

  // Releases the lock, which the caller holds, waking one sleeper if any
  // thread may be asleep.
  void unlock() {
    if (futex.exchange(UNLOCKED, atomic::Release) == CONTENDED)
      wake();
  }

  // The lock word (UNLOCKED, LOCKED or CONTENDED), for tests and diagnostics;
  // it may change as soon as it has been read.
  [[nodiscard]] u32 state() const { return futex.load(atomic::Relaxed); }

private:
  VELK_EXPORT void lock_contended();
  friend class condvar::futex::Condvar;
  // Takes the lock for a thread just woken from a condition-variable wait.
  // The thread that woke it usually still holds the lock, often on the CPU
  // that the woken thread now occupies: rather than spin on a holder that
  // cannot release before it runs again, a taken lock puts the thread to
  // sleep at once, to be woken by the unlock.
  void lock_after_wait();
  // Marks the word CONTENDED and sleeps until the lock is taken; `state` is
  // the value last read, `changed_hands` as the spin before reported it.
  void sleep_until_locked(u32 state, bool changed_hands);
  VELK_EXPORT void wake();

  Atomic<u32> futex{UNLOCKED};
};

static_assert(sizeof(Mutex) == sizeof(u32));
static_assert(cxx::is_trivially_destructible_v<Mutex>);

} // namespace velk::std::sys::sync::mutex::futex
