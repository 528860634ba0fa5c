// The panic counters: how many panics are in progress in the process and on
// the calling thread, and the flag that makes every panic abort.
//
//   if (Option<MustAbort> m = panic_count::increase(true); m.is_some()) ...
//   ... run the hook ...
//   panic_count::finished_panic_hook();
//   ... unwind; the catch point calls panic_count::decrease() ...
//
// GLOBAL_PANIC_COUNT only answers "is any thread panicking?" quickly; the
// per-thread count is the authority for the calling thread.
#pragma once

#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"

namespace velk::std::panicking::panic_count {

// Bit 63 of GLOBAL_PANIC_COUNT: every panic aborts instead of unwinding (a
// child process right after fork). Set once, never cleared.
inline constexpr u64 ALWAYS_ABORT_FLAG = u64{1} << 63;

// Bits 0-62: the panics in progress in all threads.
extern constinit Atomic<u64> GLOBAL_PANIC_COUNT;

// Why a panic that has just begun must abort at once.
enum class MustAbort : u8 {
  // ALWAYS_ABORT_FLAG is set.
  AlwaysAbort,
  // The calling thread is running the panic hook.
  PanicInHook,
};

// Counts a new panic: the global count always; then, unless the flag is set
// or the thread is in the hook (the thread's count stays as it was), the
// thread's count, marking the thread as in the hook when `run_panic_hook`.
[[nodiscard]] Option<MustAbort> increase(bool run_panic_hook);

// Sets ALWAYS_ABORT_FLAG.
void set_always_abort();

// The calling thread has left the panic hook.
void finished_panic_hook();

// A panic of the calling thread was caught: both counts drop by one and the
// in-hook mark is cleared.
void decrease();

// The panics in progress on the calling thread.
[[nodiscard]] usize get_count();

// Whether no panic is in progress on the calling thread: one relaxed load
// while no thread panics, else the thread's own count.
[[nodiscard]] inline bool count_is_zero();

// The thread's own count is 0.
[[nodiscard]] bool is_zero_slow_path();

inline bool count_is_zero() {
  if ((GLOBAL_PANIC_COUNT.load(atomic::Relaxed) & ~ALWAYS_ABORT_FLAG) == 0)
    return true;
  return is_zero_slow_path();
}

} // namespace velk::std::panicking::panic_count
