// `Barrier`: lets a fixed number of threads wait until all of them have
// arrived, then releases them together, generation after generation.
//
//   constinit Barrier BARRIER{4};
//   // in each of four threads:
//   if (BARRIER.wait().is_leader()) { ... exactly one thread per round ... }
//
// A barrier for 0 or 1 threads never blocks, and every caller leads.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "std/src/sys/sync/condvar/futex.h"
#include "std/src/sys/sync/mutex/futex.h"

namespace velk::std::sync::barrier {

// What `Barrier::wait` tells one caller: whether it was the one whose
// arrival completed the generation.
class BarrierWaitResult {
public:
  explicit constexpr BarrierWaitResult(bool leader) : is_leader_flag(leader) {}
  [[nodiscard]] constexpr bool is_leader() const { return is_leader_flag; }

private:
  bool is_leader_flag;
};

class Barrier {
public:
  // A barrier that releases each group of `n` arriving threads.
  explicit constexpr Barrier(usize n)
      : lock(), state{0, 0}, cvar(), num_threads(n) {}
  Barrier(const Barrier &) = delete;
  Barrier &operator=(const Barrier &) = delete;

  // Blocks until `n` threads (counting this one) have called `wait` in the
  // current generation. The last to arrive leads and wakes the others.
  VELK_EXPORT BarrierWaitResult wait();

private:
  struct BarrierState {
    usize count;         // arrivals in the current generation
    usize generation_id; // bumped, wrapping, as each generation completes
  };

  // `state` is guarded by `lock`; the two form the non-poisoning mutex.
  sys::sync::mutex::futex::Mutex lock;
  BarrierState state;
  sys::sync::condvar::futex::Condvar cvar;
  usize num_threads;
};

} // namespace velk::std::sync::barrier

namespace velk::core::fmt {

// "Barrier { .. }".
template <> struct Debug<std::sync::barrier::Barrier> {
  VELK_EXPORT static Result fmt(const std::sync::barrier::Barrier &b,
                                Formatter &f);
};
// "BarrierWaitResult { is_leader: true }", or the multi-line form with the
// alternate flag.
template <> struct Debug<std::sync::barrier::BarrierWaitResult> {
  VELK_EXPORT static Result fmt(const std::sync::barrier::BarrierWaitResult &r,
                                Formatter &f);
};

} // namespace velk::core::fmt

namespace velk::std::sync {
using barrier::Barrier;
using barrier::BarrierWaitResult;
} // namespace velk::std::sync
