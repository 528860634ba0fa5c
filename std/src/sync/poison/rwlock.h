// `RwLock<T>`: a value that many threads may read at once or one thread may
// write, through guards, with poisoning.
//
//   constinit RwLock<Config> CONFIG;
//   {
//     auto r = CONFIG.read().unwrap();    // shared; others may read too
//     use(r->verbose);
//   }
//   {
//     auto w = CONFIG.write().unwrap();   // exclusive
//     w->verbose = true;
//   }
//
// Writers are preferred: once a writer waits, new readers queue behind it.
// Only a write guard dropped during a panic poisons the lock; readers cannot
// leave the data half-updated.
//
// Layout: the futex lock words, the poison flag, then the value.
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/fmt/formatter.h"
#include "core/src/result.h"
#include "std/src/sync/poison/poison.h"
#include "std/src/sys/sync/rwlock/futex.h"

namespace velk::std::sync::poison::rwlock {

template <class T> class RwLockReadGuard;
template <class T> class RwLockWriteGuard;

template <class T> class RwLock {
  static_assert(!cxx::is_reference_v<T> && !cxx::is_array_v<T>,
                "an RwLock holds an object");

public:
  constexpr RwLock() requires cxx::is_default_constructible_v<T>
      : inner(), poison(), data() {}
  constexpr explicit RwLock(T value)
      : inner(), poison(), data(static_cast<T &&>(value)) {}
  RwLock(const RwLock &) = delete;
  RwLock &operator=(const RwLock &) = delete;

  // Takes a shared lock. Panics with "too many active read locks on RwLock"
  // at the reader limit. A poisoned lock is still taken; its guard comes
  // back inside the error.
  [[nodiscard]] LockResult<RwLockReadGuard<T>> read() const {
    inner.read();
    return RwLockReadGuard<T>::acquired(*this);
  }
  [[nodiscard]] TryLockResult<RwLockReadGuard<T>> try_read() const {
    if (!inner.try_read())
      return Err(TryLockError<RwLockReadGuard<T>>::would_block());
    return into_try(RwLockReadGuard<T>::acquired(*this));
  }

  // Takes the exclusive lock. A poisoned lock is still taken; its guard
  // comes back inside the error.
  [[nodiscard]] LockResult<RwLockWriteGuard<T>> write() {
    inner.write();
    return RwLockWriteGuard<T>::acquired(*this);
  }
  [[nodiscard]] TryLockResult<RwLockWriteGuard<T>> try_write() {
    if (!inner.try_write())
      return Err(TryLockError<RwLockWriteGuard<T>>::would_block());
    return into_try(RwLockWriteGuard<T>::acquired(*this));
  }

  [[nodiscard]] bool is_poisoned() const { return poison.get(); }
  void clear_poison() { poison.clear(); }

  // The value, without locking: the caller has the only access.
  [[nodiscard]] Result<T *, PoisonError<T *>> get_mut() {
    if (poison.get())
      return Err(PoisonError<T *>(&data));
    return Ok(&data);
  }

private:
  friend class RwLockReadGuard<T>;
  friend class RwLockWriteGuard<T>;

  // Tests reach the flag through it to stand in for a guard dropped during
  // a panic, which cannot happen before panics unwind.
  friend struct poison::detail::PoisonTestPeer;
  friend struct core::fmt::Debug<RwLock>;

  // Mutable so that readers, which reach the value through a const view,
  // can take the lock.
  mutable sys::sync::rwlock::futex::RwLock inner;
  Flag poison;
  T data;
};

// Shared access to the value; releases the shared lock when dropped.
template <class T> class [[nodiscard]] RwLockReadGuard {
public:
  RwLockReadGuard(RwLockReadGuard &&other) noexcept : lock(other.lock) {
    other.lock = nullptr;
  }
  RwLockReadGuard(const RwLockReadGuard &) = delete;
  RwLockReadGuard &operator=(const RwLockReadGuard &) = delete;
  RwLockReadGuard &operator=(RwLockReadGuard &&) = delete;
  ~RwLockReadGuard() {
    if (lock != nullptr)
      lock->inner.read_unlock();
  }

  const T &operator*() const { return lock->data; }
  const T *operator->() const { return &lock->data; }

private:
  friend class RwLock<T>;

  explicit RwLockReadGuard(const RwLock<T> *owner) : lock(owner) {}

  static LockResult<RwLockReadGuard> acquired(const RwLock<T> &l) {
    RwLockReadGuard guard(&l);
    if (l.poison.get())
      return Err(
          PoisonError<RwLockReadGuard>(static_cast<RwLockReadGuard &&>(guard)));
    return Ok(static_cast<RwLockReadGuard &&>(guard));
  }

  const RwLock<T> *lock; // null once moved from
};

// Exclusive access to the value; releases the lock when dropped, poisoning
// it if the thread began panicking while it held the guard.
template <class T> class [[nodiscard]] RwLockWriteGuard {
public:
  RwLockWriteGuard(RwLockWriteGuard &&other) noexcept
      : lock(other.lock), poison(other.poison) {
    other.lock = nullptr;
  }
  RwLockWriteGuard(const RwLockWriteGuard &) = delete;
  RwLockWriteGuard &operator=(const RwLockWriteGuard &) = delete;
  RwLockWriteGuard &operator=(RwLockWriteGuard &&) = delete;
  ~RwLockWriteGuard() {
    if (lock == nullptr)
      return;
    lock->poison.done(poison);
    lock->inner.write_unlock();
  }

  T &operator*() const { return lock->data; }
  T *operator->() const { return &lock->data; }

private:
  friend class RwLock<T>;

  RwLockWriteGuard(RwLock<T> *owner, Guard taken)
      : lock(owner), poison(taken) {}

  static LockResult<RwLockWriteGuard> acquired(RwLock<T> &l) {
    RwLockWriteGuard guard(&l, Flag::guard());
    if (l.poison.get())
      return Err(PoisonError<RwLockWriteGuard>(
          static_cast<RwLockWriteGuard &&>(guard)));
    return Ok(static_cast<RwLockWriteGuard &&>(guard));
  }

  RwLock<T> *lock; // null once moved from
  Guard poison;
};

} // namespace velk::std::sync::poison::rwlock

namespace velk::std::sync {
using poison::rwlock::RwLock;
using poison::rwlock::RwLockReadGuard;
using poison::rwlock::RwLockWriteGuard;
} // namespace velk::std::sync

namespace velk::core::fmt {
// "RwLock { data: 5, poisoned: false, .. }", with "<locked>" in place of the
// value while a writer holds it; never waits for the lock.
template <class T> struct Debug<std::sync::poison::rwlock::RwLock<T>> {
  static Result fmt(const std::sync::poison::rwlock::RwLock<T> &l,
                    Formatter &f) {
    DebugStruct d = f.debug_struct("RwLock");
    std::sync::poison::detail::debug_data(d, l.try_read());
    d.field("poisoned", l.is_poisoned());
    return d.finish_non_exhaustive();
  }
};

// The guarded value's own form.
template <class T> struct Debug<std::sync::poison::rwlock::RwLockReadGuard<T>> {
  static Result fmt(const std::sync::poison::rwlock::RwLockReadGuard<T> &g,
                    Formatter &f) {
    return Debug<T>::fmt(*g, f);
  }
};
template <class T>
struct Debug<std::sync::poison::rwlock::RwLockWriteGuard<T>> {
  static Result fmt(const std::sync::poison::rwlock::RwLockWriteGuard<T> &g,
                    Formatter &f) {
    return Debug<T>::fmt(*g, f);
  }
};
} // namespace velk::core::fmt
