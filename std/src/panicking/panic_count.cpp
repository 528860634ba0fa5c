// The panic counters.
#include "std/src/panicking/panic_count.h"

#include "std/src/sys/thread_local/local_panic_count.h"

namespace velk::std::panicking::panic_count {

namespace local = sys::thread_local_::local_panic_count;

// Panics in progress are tallied twice, in a process-wide atomic and in thread-local state:
// increase opens a panic, finished_panic_hook ends its hook phase and decrease closes it.
constinit Atomic<u64> GLOBAL_PANIC_COUNT{0};

Option<MustAbort> increase(bool run_panic_hook) {
  u64 before = GLOBAL_PANIC_COUNT.fetch_add(1, atomic::Relaxed);
  // Tested on the value before the add, so a set flag returns without touching thread-local state.
  if ((before & ALWAYS_ABORT_FLAG) != 0)
    return Some(MustAbort::AlwaysAbort);
  local::LocalPanicCount &mine = local::get();
  // Like the return above, this leaves the global count raised and the thread's unchanged.
  if (mine.in_panic_hook)
    return Some(MustAbort::PanicInHook);
  mine.in_panic_hook = run_panic_hook;
  mine.count += 1;
  return None;
}

void set_always_abort() {
  GLOBAL_PANIC_COUNT.fetch_or(ALWAYS_ABORT_FLAG, atomic::Relaxed);
}

void finished_panic_hook() { local::get().in_panic_hook = false; }

void decrease() {
  GLOBAL_PANIC_COUNT.fetch_sub(1, atomic::Relaxed);
  local::LocalPanicCount &mine = local::get();
  mine.count -= 1;
  mine.in_panic_hook = false;
}

usize get_count() { return local::get().count; }

bool is_zero_slow_path() { return local::get().count == 0; }

} // namespace velk::std::panicking::panic_count
