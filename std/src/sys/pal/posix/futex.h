// The futex wrapper: sleeping on a 32-bit word until another thread changes
// it and wakes the sleepers. Every blocking primitive of the library sleeps
// here and nowhere else.
//
//   Atomic<u32> flag{0};
//   // waiter                                   // waker
//   while (flag.load(acquire) == 0)             flag.store(1, release);
//     futex_wait(&flag, 0, None);               futex_wake(&flag);
//
// All calls use the process-private futex operations, so a word shared with
// another process through shared memory is not supported.
#pragma once

#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"
#include "core/src/time.h"

namespace velk::std::sys::pal::posix::futex {

using core::time::Duration;

// The kernel reads the word as a naturally aligned 32-bit integer.
static_assert(sizeof(Atomic<u32>) == sizeof(u32) &&
              alignof(Atomic<u32>) == alignof(u32));
static_assert(sizeof(Atomic<i32>) == sizeof(i32) &&
              alignof(Atomic<i32>) == alignof(i32));

// Sleeps while `*futex` equals `expected`, for at most `timeout` when one is
// given. Returns false only when the timeout expired; a wake-up, a changed
// word (checked before sleeping) and a spurious wake-up all return true, so
// callers re-check their condition in a loop. A wait interrupted by a signal
// resumes with its original deadline. A timeout too large to express as an
// absolute deadline waits without one.
[[nodiscard]] bool futex_wait(const Atomic<u32> *futex, u32 expected,
                              Option<Duration> timeout);

// Wakes at most one thread sleeping on `futex`; true when one was woken.
bool futex_wake(const Atomic<u32> *futex);

// Wakes every thread sleeping on `futex`.
void futex_wake_all(const Atomic<u32> *futex);

// The same calls on a word that its owner reads as signed (the kernel only
// compares bit patterns).
[[nodiscard]] bool futex_wait(const Atomic<i32> *futex, i32 expected,
                              Option<Duration> timeout);
bool futex_wake(const Atomic<i32> *futex);
void futex_wake_all(const Atomic<i32> *futex);

} // namespace velk::std::sys::pal::posix::futex
