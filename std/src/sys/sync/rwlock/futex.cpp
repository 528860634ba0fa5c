// The contended paths of the futex reader-writer lock.
#include "std/src/sys/sync/rwlock/futex.h"

#include "core/src/panicking.h"
#include "core/src/sync/atomic.h"
#include "std/src/sys/pal/posix/futex.h"
#include "std/src/sys/sync/spin/spin.h"

namespace velk::std::sys::sync::rwlock::futex {

namespace pal_futex = sys::pal::posix::futex;

// Write-locked with nobody waiting: the writer is likely to leave soon.
static bool is_write_locked_uncontended(u32 s) {
  return s == RwLock::WRITE_LOCKED;
}

// Held and nobody queued yet: a writer waits this out before queueing.
static bool is_held_without_writers_waiting(u32 s) {
  return !RwLock::is_unlocked(s) && !RwLock::has_writers_waiting(s);
}

u32 RwLock::spin_read() {
  return spin::spin_while(state, is_write_locked_uncontended);
}

u32 RwLock::spin_write() {
  return spin::spin_while(state, is_held_without_writers_waiting);
}

void RwLock::read_contended() {
  bool has_slept = false;
  u32 s = spin_read();
  for (;;) {
    if ((has_slept && is_read_lockable_after_wakeup(s)) ||
        is_read_lockable(s)) {
      if (state.compare_exchange_weak(s, s + READ_LOCKED, atomic::Acquire,
                                      atomic::Relaxed))
        return;
      continue;
    }

    if ((s & MASK) == MAX_READERS)
      core::panicking::panic("too many active read locks on RwLock");

    if (!has_readers_waiting(s) &&
        !state.compare_exchange_weak(s, s | READERS_WAITING, atomic::Relaxed,
                                     atomic::Relaxed))
      continue;

    // The kernel compares the word again before sleeping, so an unlock that
    // cleared the bit after the exchange above is not missed.
    (void)pal_futex::futex_wait(&state, s | READERS_WAITING, None);
    has_slept = true;
    s = spin_read();
  }
}

void RwLock::write_contended() {
  u32 s = spin_write();
  // After this thread has slept once it cannot know whether other writers
  // still sleep, so it keeps WRITERS_WAITING set when it takes the lock; at
  // worst its unlock makes one wake call that finds nobody.
  u32 other_writers_waiting = 0;
  for (;;) {
    if (is_unlocked(s)) {
      if (state.compare_exchange_weak(s,
                                      s | WRITE_LOCKED | other_writers_waiting,
                                      atomic::Acquire, atomic::Relaxed))
        return;
      continue;
    }

    if (!has_writers_waiting(s) &&
        !state.compare_exchange_weak(s, s | WRITERS_WAITING, atomic::Relaxed,
                                     atomic::Relaxed))
      continue;

    other_writers_waiting = WRITERS_WAITING;

    // Read the notification counter before re-checking the state: an unlock
    // that happens after this load bumps the counter, and the wait below
    // then returns at once instead of sleeping through it.
    u32 seq = writer_notify.load(atomic::Acquire);
    s = state.load(atomic::Relaxed);
    if (is_unlocked(s) || !has_writers_waiting(s))
      continue;

    (void)pal_futex::futex_wait(&writer_notify, seq, None);
    s = spin_write();
  }
}

bool RwLock::wake_writer() {
  writer_notify.fetch_add(1, atomic::Release);
  return pal_futex::futex_wake(&writer_notify);
}

void RwLock::wake_writer_or_readers(u32 s) {
  if (!is_unlocked(s))
    core::panicking::panic("assertion failed: is_unlocked(state)");

  // Writers only: hand over to one writer.
  if (s == WRITERS_WAITING) {
    if (state.compare_exchange_strong(s, 0, atomic::Relaxed, atomic::Relaxed)) {
      (void)wake_writer();
      return;
    }
  }

  // Both kinds: a writer first, keeping the readers queued. If no writer was
  // actually asleep (the bit outlived the last one), fall through to the
  // readers so that they are not left sleeping.
  if (s == (READERS_WAITING | WRITERS_WAITING)) {
    if (!state.compare_exchange_strong(s, READERS_WAITING, atomic::Relaxed,
                                       atomic::Relaxed))
      return;
    if (wake_writer())
      return;
    s = READERS_WAITING;
  }

  if (s == READERS_WAITING) {
    if (state.compare_exchange_strong(s, 0, atomic::Relaxed, atomic::Relaxed))
      pal_futex::futex_wake_all(&state);
  }
}

} // namespace velk::std::sys::sync::rwlock::futex
