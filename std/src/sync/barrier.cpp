// Waiting at a barrier, and its debug forms.
#include "std/src/sync/barrier.h"

#include "core/src/fmt/text.h"

namespace velk::std::sync::barrier {

BarrierWaitResult Barrier::wait() {
  lock.lock();
  usize local_gen = state.generation_id;
  state.count += 1;
  if (state.count < num_threads) {
    // The generation number, not the count, tells a woken waiter that its
    // round is over: the count is already climbing again for the next one.
    while (local_gen == state.generation_id)
      cvar.wait(lock);
    lock.unlock();
    return BarrierWaitResult(false);
  }
  state.count = 0;
  state.generation_id = local_gen + 1;
  cvar.notify_all();
  lock.unlock();
  return BarrierWaitResult(true);
}

} // namespace velk::std::sync::barrier

namespace velk::core::fmt {

Result
Debug<std::sync::barrier::Barrier>::fmt(const std::sync::barrier::Barrier &,
                                        Formatter &f) {
  return f.debug_struct("Barrier").finish_non_exhaustive();
}

Result Debug<std::sync::barrier::BarrierWaitResult>::fmt(
    const std::sync::barrier::BarrierWaitResult &r, Formatter &f) {
  return f.debug_struct_field1_finish("BarrierWaitResult", "is_leader",
                                      r.is_leader());
}

} // namespace velk::core::fmt
