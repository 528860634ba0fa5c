// The runtime's shutdown work, run at most once per process.
#include "std/src/rt/cleanup.h"

#include "core/src/option.h"
#include "std/src/rt/seams.h"
#include "std/src/sys/pal/unix/futex.h"
#include "std/src/sys/pal/unix/stack_overflow.h"

namespace velk::std::rt {

constinit cxx::atomic<u32> CLEANUP{detail::CLEANUP_INCOMPLETE};

static void run_shutdown_work() {
  seams::flush_stdout_at_exit();
  sys::pal::unix::stack_overflow::cleanup();
}

void cleanup() {
  u32 state = detail::CLEANUP_INCOMPLETE;
  if (CLEANUP.compare_exchange_strong(state, detail::CLEANUP_RUNNING,
                                      cxx::memory_order_acquire,
                                      cxx::memory_order_acquire)) {
    run_shutdown_work();
    CLEANUP.store(detail::CLEANUP_COMPLETE, cxx::memory_order_release);
    sys::pal::unix::futex::futex_wake_all(&CLEANUP);
    return;
  }
  while (state == detail::CLEANUP_RUNNING) {
    (void)sys::pal::unix::futex::futex_wait(&CLEANUP, detail::CLEANUP_RUNNING,
                                            None);
    state = CLEANUP.load(cxx::memory_order_acquire);
  }
}

} // namespace velk::std::rt
