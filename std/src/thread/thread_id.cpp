// Issuing thread ids from the process-wide counter.
#include "std/src/thread/thread_id.h"

#include "core/src/cxx/limits.h"
#include "core/src/panicking.h"
#include "core/src/sync/atomic.h"

namespace velk::std::thread {

namespace detail {
constinit Atomic<u64> COUNTER{0};
} // namespace detail

// A compare-and-swap rather than a fetch-add, so that the counter stops at
// its maximum instead of wrapping around to ids that were already issued.
// Relaxed ordering suffices: only the uniqueness of the value matters.
ThreadId ThreadId::new_() {
  u64 last = detail::COUNTER.load(atomic::Relaxed);
  for (;;) {
    if (last == cxx::numeric_limits<u64>::max())
      exhausted();
    if (detail::COUNTER.compare_exchange_weak(last, last + 1, atomic::Relaxed,
                                              atomic::Relaxed))
      return ThreadId(last + 1);
  }
}

void ThreadId::exhausted() {
  core::panicking::panic(
      "failed to generate unique thread ID: bitspace exhausted");
}

} // namespace velk::std::thread
