// `Mutex<T>`: a value that one thread at a time reaches through a guard,
// with poisoning.
//
//   constinit Mutex<u64> COUNTER{0};
//   {
//     auto guard = COUNTER.lock().unwrap();   // panics if poisoned
//     *guard += 1;
//   }                                         // unlocked here
//
// Layout: the futex lock word, the poison flag, then the value; an all-zero
// value gives an unlocked, unpoisoned mutex.
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/fmt/formatter.h"
#include "core/src/result.h"
#include "std/src/sync/poison/poison.h"
#include "std/src/sys/sync/mutex/futex.h"

namespace velk::std::sync::poison::condvar {
class Condvar;
} // namespace velk::std::sync::poison::condvar

namespace velk::std::sync::poison::mutex {

template <class T> class MutexGuard;

template <class T> class Mutex {
  static_assert(!cxx::is_reference_v<T> && !cxx::is_array_v<T>,
                "a Mutex holds an object");

public:
  constexpr Mutex() requires cxx::is_default_constructible_v<T>
      : inner(), poison(), data() {}
  constexpr explicit Mutex(T value)
      : inner(), poison(), data(static_cast<T &&>(value)) {}
  Mutex(const Mutex &) = delete;
  Mutex &operator=(const Mutex &) = delete;

  // Takes the lock, sleeping until it is free. A poisoned mutex is still
  // taken; its guard comes back inside the error.
  [[nodiscard]] LockResult<MutexGuard<T>> lock() {
    inner.lock();
    return MutexGuard<T>::acquired(*this);
  }

  // Takes the lock if it is free; otherwise the error says WouldBlock. A
  // poisoned mutex is taken and its guard comes back inside the error.
  [[nodiscard]] TryLockResult<MutexGuard<T>> try_lock() {
    if (!inner.try_lock())
      return Err(TryLockError<MutexGuard<T>>::would_block());
    return into_try(MutexGuard<T>::acquired(*this));
  }

  [[nodiscard]] bool is_poisoned() const { return poison.get(); }
  void clear_poison() { poison.clear(); }

  // The value, without locking: the caller has the only access to the
  // mutex. The error form says the mutex is poisoned.
  [[nodiscard]] Result<T *, PoisonError<T *>> get_mut() {
    if (poison.get())
      return Err(PoisonError<T *>(&data));
    return Ok(&data);
  }

private:
  friend class MutexGuard<T>;
  friend class MutexGuard<const T>;
  friend class condvar::Condvar;

  // Tests reach the flag through it to stand in for a guard dropped during
  // a panic, which cannot happen before panics unwind.
  friend struct poison::detail::PoisonTestPeer;
  friend struct core::fmt::Debug<Mutex>;

  // As try_lock, through a const view and with read-only access, for the
  // debug form.
  [[nodiscard]] TryLockResult<MutexGuard<const T>> try_lock_to_read() const {
    if (!inner.try_lock())
      return Err(TryLockError<MutexGuard<const T>>::would_block());
    return into_try(MutexGuard<const T>::acquired(*this));
  }

  // Mutable so that a lock taken through a const view (for reading only)
  // can change them.
  mutable sys::sync::mutex::futex::Mutex inner;
  mutable Flag poison;
  T data;
};

// Access to the value of a locked Mutex; unlocks when dropped, poisoning the
// mutex if the thread began panicking while it held the guard. A guard of
// `const T` reads the value of a mutex locked through a const view.
template <class T> class [[nodiscard]] MutexGuard {
  using Owner =
      cxx::conditional_t<cxx::is_const_v<T>,
                         const Mutex<cxx::remove_const_t<T>>, Mutex<T>>;

public:
  MutexGuard(MutexGuard &&other) noexcept
      : lock(other.lock), poison(other.poison) {
    other.lock = nullptr;
  }
  MutexGuard(const MutexGuard &) = delete;
  MutexGuard &operator=(const MutexGuard &) = delete;
  // Releases the lock this guard holds, if any, and takes over `other`'s;
  // what lets a waiting loop write `g = cv.wait(move(g)).unwrap()`.
  MutexGuard &operator=(MutexGuard &&other) noexcept {
    if (this != &other) {
      release();
      lock = other.lock;
      poison = other.poison;
      other.lock = nullptr;
    }
    return *this;
  }
  ~MutexGuard() { release(); }

  T &operator*() const { return lock->data; }
  T *operator->() const { return &lock->data; }

private:
  friend class Mutex<cxx::remove_const_t<T>>;
  friend class condvar::Condvar;

  MutexGuard(Owner *owner, Guard taken) : lock(owner), poison(taken) {}

  void release() {
    if (lock == nullptr)
      return;
    lock->poison.done(poison);
    lock->inner.unlock();
    lock = nullptr;
  }

  // Wraps a lock just taken, reporting poisoning.
  static LockResult<MutexGuard> acquired(Owner &m) {
    MutexGuard guard(&m, Flag::guard());
    if (m.poison.get())
      return Err(PoisonError<MutexGuard>(static_cast<MutexGuard &&>(guard)));
    return Ok(static_cast<MutexGuard &&>(guard));
  }

  Owner *lock; // null once moved from
  Guard poison;
};

} // namespace velk::std::sync::poison::mutex

namespace velk::std::sync {
using poison::mutex::Mutex;
using poison::mutex::MutexGuard;
} // namespace velk::std::sync

namespace velk::core::fmt {
// "Mutex { data: 5, poisoned: false, .. }", with "<locked>" in place of the
// value while a guard is out; never waits for the lock.
template <class T> struct Debug<std::sync::poison::mutex::Mutex<T>> {
  static Result fmt(const std::sync::poison::mutex::Mutex<T> &m, Formatter &f) {
    DebugStruct d = f.debug_struct("Mutex");
    std::sync::poison::detail::debug_data(d, m.try_lock_to_read());
    d.field("poisoned", m.is_poisoned());
    return d.finish_non_exhaustive();
  }
};

// The guarded value's own form.
template <class T> struct Debug<std::sync::poison::mutex::MutexGuard<T>> {
  static Result fmt(const std::sync::poison::mutex::MutexGuard<T> &g,
                    Formatter &f) {
    return Debug<T>::fmt(*g, f);
  }
};
} // namespace velk::core::fmt
