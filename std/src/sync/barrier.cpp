// Waiting at a barrier, and its debug forms.
#include "std/src/sync/barrier.h"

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
  // FIXME(debug-builders): f.debug_struct("Barrier").finish_non_exhaustive()
  return f.write_str("Barrier { .. }");
}

// Written out as the struct builder would produce it, the value formatted
// with the caller's options like any field.
Result Debug<std::sync::barrier::BarrierWaitResult>::fmt(
    const std::sync::barrier::BarrierWaitResult &r, Formatter &f) {
  // FIXME(debug-builders): f.debug_struct("BarrierWaitResult")
  //     .field("is_leader", r.is_leader()).finish()
  Str value = r.is_leader() ? Str("true") : Str("false");
  if (f.alternate()) {
    VELK_TRY(f.write_str("BarrierWaitResult {\n    is_leader: "));
    VELK_TRY(f.pad(value));
    return f.write_str(",\n}");
  }
  VELK_TRY(f.write_str("BarrierWaitResult { is_leader: "));
  VELK_TRY(f.pad(value));
  return f.write_str(" }");
}

} // namespace velk::core::fmt
