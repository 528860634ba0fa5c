// `ReentrantLock`: a lock that the thread holding it may take again.
//
//   constinit ReentrantLock<Stream> OUT;
//   void print_twice(Str s) {
//     auto outer = OUT.lock();
//     write_line(*outer, s);
//     auto inner = OUT.lock();      // same thread: no deadlock
//     write_line(*inner, s);
//   }                               // released when both guards are gone
//
// A guard gives shared (const) access only: two guards of one thread may
// exist at once, so the value must bring its own interior mutability if it
// is to be changed. Another thread blocks until every guard of the holder is
// gone. The lock is not fair.
#pragma once

#include "core/src/cxx/cstddef.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"
#include "std/src/sys/sync/mutex/futex.h"

namespace velk::std::sync::reentrant_lock {

// The part of the lock that does not depend on the protected value: the
// holder's thread id (0 = none; ids are never 0), the mutex the holder
// owns, and how many times the holder has taken the lock.
class RawReentrantLock {
public:
  constexpr RawReentrantLock() : owner(0), mutex(), lock_count(0) {
    static_assert(offsetof(RawReentrantLock, owner) == 0);
    static_assert(offsetof(RawReentrantLock, mutex) == 8);
    static_assert(offsetof(RawReentrantLock, lock_count) == 12);
  }
  RawReentrantLock(const RawReentrantLock &) = delete;
  RawReentrantLock &operator=(const RawReentrantLock &) = delete;

protected:
  // Takes the lock, or takes it once more if the calling thread holds it.
  // Panics with "lock count overflow in reentrant mutex" when the holder
  // would exceed 2^32 - 1 nested holds.
  VELK_EXPORT void lock_raw(const core::panic::Location &location);
  // Like `lock_raw`, but fails instead of blocking while another thread
  // holds the lock, and instead of panicking on overflow.
  [[nodiscard]] VELK_EXPORT bool try_lock_raw();
  // Gives back one hold of the calling thread, which holds the lock; the
  // last one releases it.
  VELK_EXPORT void unlock_raw();

  // Only the holder writes it; any thread may read it, and a thread finds
  // its own id there only if it stored it itself, so relaxed access is
  // enough to tell "mine" from "not mine".
  Atomic<u64> owner;
  sys::sync::mutex::futex::Mutex mutex;
  // Read and written by the holder only, under `mutex`.
  u32 lock_count;
};

static_assert(sizeof(RawReentrantLock) == 16);
static_assert(cxx::is_trivially_destructible_v<RawReentrantLock>);

template <class T> class ReentrantLock;

// One hold of a `ReentrantLock`, giving shared access to its value; the
// hold is given back when the guard is destroyed. A guard belongs to the
// thread that took it.
template <class T> class [[nodiscard]] ReentrantLockGuard {
public:
  ReentrantLockGuard(ReentrantLockGuard &&other) noexcept : lock(other.lock) {
    other.lock = nullptr;
  }
  ReentrantLockGuard(const ReentrantLockGuard &) = delete;
  ReentrantLockGuard &operator=(const ReentrantLockGuard &) = delete;
  ReentrantLockGuard &operator=(ReentrantLockGuard &&) = delete;
  ~ReentrantLockGuard() {
    if (lock != nullptr)
      lock->unlock_raw();
  }

  const T &operator*() const { return lock->data; }
  const T *operator->() const { return &lock->data; }

private:
  friend class ReentrantLock<T>;
  explicit ReentrantLockGuard(ReentrantLock<T> *held) : lock(held) {}

  ReentrantLock<T> *lock;
};

template <class T> class ReentrantLock : public RawReentrantLock {
public:
  template <class... Args>
  explicit constexpr ReentrantLock(Args &&...args)
      : data(static_cast<Args &&>(args)...) {}

  // Takes the lock, blocking while another thread holds it. Panics with
  // "lock count overflow in reentrant mutex" if the calling thread already
  // holds it 2^32 - 1 times.
  ReentrantLockGuard<T> lock(
      const core::panic::Location &location = core::panic::Location::caller()) {
    lock_raw(location);
    return ReentrantLockGuard<T>(this);
  }

  // Takes the lock if that needs no waiting: None while another thread holds
  // it, or when the calling thread's holds cannot be counted any higher.
  Option<ReentrantLockGuard<T>> try_lock() {
    if (!try_lock_raw())
      return None;
    return Some(ReentrantLockGuard<T>(this));
  }

  // The value, through exclusive access to the lock itself.
  [[nodiscard]] T &get_mut() { return data; }

private:
  friend class ReentrantLockGuard<T>;

  T data;
};

} // namespace velk::std::sync::reentrant_lock

namespace velk::std::sync {
using reentrant_lock::ReentrantLock;
using reentrant_lock::ReentrantLockGuard;
} // namespace velk::std::sync
