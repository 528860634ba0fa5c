// The futex reader-writer lock: many readers or one writer, preferring
// writers, in two 32-bit words.
//
//   constinit RwLock lock;   // all-zero: unlocked
//   lock.read();  ... shared access ...    lock.read_unlock();
//   lock.write(); ... exclusive access ... lock.write_unlock();
//
// A writer that waits blocks new readers, so a steady stream of readers
// cannot starve writers; unlocking wakes one writer before any reader. A
// thread that holds a read lock and asks for another may therefore deadlock
// behind a waiting writer.
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"

namespace velk::std::sys::sync::rwlock::futex {

class RwLock {
public:
  // `state` bits 0-29 count the active readers; all ones means write-locked.
  static constexpr u32 READ_LOCKED = 1;
  static constexpr u32 MASK = (u32{1} << 30) - 1;
  static constexpr u32 WRITE_LOCKED = MASK;
  static constexpr u32 MAX_READERS = MASK - 1;
  // Bit 30: at least one reader sleeps on `state`.
  static constexpr u32 READERS_WAITING = u32{1} << 30;
  // Bit 31: at least one writer sleeps on `writer_notify`.
  static constexpr u32 WRITERS_WAITING = u32{1} << 31;

  constexpr RwLock() = default;
  RwLock(const RwLock &) = delete;
  RwLock &operator=(const RwLock &) = delete;

  // Takes a shared lock, sleeping while a writer holds or waits for the
  // lock. Panics with "too many active read locks on RwLock" when
  // MAX_READERS readers already hold it.
  void read() {
    u32 state_now = state.load(atomic::Relaxed);
    if (!is_read_lockable(state_now) ||
        !state.compare_exchange_weak(state_now, state_now + READ_LOCKED,
                                     atomic::Acquire, atomic::Relaxed))
      read_contended();
  }

  // Takes a shared lock if that needs no waiting; true on success.
  [[nodiscard]] bool try_read() {
    u32 state_now = state.load(atomic::Relaxed);
    while (is_read_lockable(state_now)) {
      if (state.compare_exchange_weak(state_now, state_now + READ_LOCKED,
                                      atomic::Acquire, atomic::Relaxed))
        return true;
    }
    return false;
  }

  // Releases a shared lock the caller holds.
  void read_unlock() {
    u32 after = state.fetch_sub(READ_LOCKED, atomic::Release) - READ_LOCKED;
    // Only the last reader out has anything to hand over, and only to a
    // waiting writer: readers queued behind that writer follow it.
    if ((after & ~READERS_WAITING) == WRITERS_WAITING)
      wake_writer_or_readers(after);
  }

  // Takes the exclusive lock, sleeping until there is no other holder.
  void write() {
    u32 expected = 0;
    if (!state.compare_exchange_strong(expected, WRITE_LOCKED, atomic::Acquire,
                                       atomic::Relaxed))
      write_contended();
  }

  // Takes the exclusive lock if it is free; true on success.
  [[nodiscard]] bool try_write() {
    u32 state_now = state.load(atomic::Relaxed);
    while (is_unlocked(state_now)) {
      if (state.compare_exchange_weak(state_now, state_now | WRITE_LOCKED,
                                      atomic::Acquire, atomic::Relaxed))
        return true;
    }
    return false;
  }

  // Releases the exclusive lock the caller holds.
  void write_unlock() {
    u32 after = state.fetch_sub(WRITE_LOCKED, atomic::Release) - WRITE_LOCKED;
    if (has_readers_waiting(after) || has_writers_waiting(after))
      wake_writer_or_readers(after);
  }

  // The `state` word, for tests and diagnostics; it may change as soon as it
  // has been read.
  [[nodiscard]] u32 state_bits() const { return state.load(atomic::Relaxed); }

  [[nodiscard]] static constexpr bool is_unlocked(u32 s) {
    return (s & MASK) == 0;
  }
  [[nodiscard]] static constexpr bool is_write_locked(u32 s) {
    return (s & MASK) == WRITE_LOCKED;
  }
  [[nodiscard]] static constexpr bool has_readers_waiting(u32 s) {
    return (s & READERS_WAITING) != 0;
  }
  [[nodiscard]] static constexpr bool has_writers_waiting(u32 s) {
    return (s & WRITERS_WAITING) != 0;
  }
  // A new reader may join: below the reader limit (which also excludes
  // write-locked) and nobody queued, so that a waiting writer goes first.
  [[nodiscard]] static constexpr bool is_read_lockable(u32 s) {
    return (s & MASK) < MAX_READERS && !has_readers_waiting(s) &&
           !has_writers_waiting(s);
  }
  // A reader that has slept may join readers already inside even when a
  // writer now waits, rather than going back to sleep behind it.
  [[nodiscard]] static constexpr bool is_read_lockable_after_wakeup(u32 s) {
    u32 readers = s & MASK;
    return readers >= 1 && readers < MAX_READERS && !has_readers_waiting(s);
  }

private:
  VELK_EXPORT void read_contended();
  VELK_EXPORT void write_contended();
  VELK_EXPORT void wake_writer_or_readers(u32 s);
  // Bumps `writer_notify` and wakes one writer; true when one was asleep.
  bool wake_writer();
  [[nodiscard]] u32 spin_read();
  [[nodiscard]] u32 spin_write();

  Atomic<u32> state{0};
  // Writers sleep here rather than on `state`, so that the frequent changes
  // of the reader count do not wake them.
  Atomic<u32> writer_notify{0};
};

static_assert(sizeof(RwLock) == 2 * sizeof(u32));
static_assert(cxx::is_trivially_destructible_v<RwLock>);

} // namespace velk::std::sys::sync::rwlock::futex
