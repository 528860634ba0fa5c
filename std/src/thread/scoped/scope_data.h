// The bookkeeping of a thread scope: how many of its threads still run,
// whether one panicked, and which thread waits for them.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"
#include "std/src/thread/thread.h"

namespace velk::std::thread::scoped {

struct ScopeData {
  // The thread that opened the scope; it parks until the count is 0.
  Thread main_thread;
  mutable Atomic<usize> num_running_threads;
  mutable Atomic<bool> a_thread_panicked;

  explicit ScopeData(Thread opener)
      : main_thread(static_cast<Thread &&>(opener)), num_running_threads(0),
        a_thread_panicked(false) {}

  // One more thread runs in the scope. Panics with "too many running
  // threads in thread scope" when the count would reach its sign bit.
  VELK_EXPORT void increment_num_running_threads() const;
  // One thread of the scope finished, having panicked or not; the last one
  // wakes the scope's thread.
  VELK_EXPORT void decrement_num_running_threads(bool panicked) const;
  [[noreturn]] VELK_EXPORT static void overflow();
};

} // namespace velk::std::thread::scoped

namespace velk::core::fmt {
// "Scope { num_running_threads: 1, a_thread_panicked: false, main_thread:
// Thread { .. }, .. }", the counters as they are at that moment.
template <> struct Debug<std::thread::scoped::ScopeData> {
  VELK_EXPORT static Result fmt(const std::thread::scoped::ScopeData &scope,
                                Formatter &f);
};
} // namespace velk::core::fmt
