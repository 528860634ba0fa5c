// The exit guard.
#include "std/src/sys/exit_guard/posix/exit_guard.h"

#include "core/src/panicking.h"
#include "core/src/sync/atomic.h"

#include <errno.h>
#include <unistd.h>

namespace velk::std::sys::exit_guard::posix {

constinit Atomic<usize> EXITING_THREAD_ID{0};

void unique_thread_exit() {
  const usize this_thread = reinterpret_cast<usize>(__errno_location());
  usize holder = 0;
  if (EXITING_THREAD_ID.compare_exchange_strong(
          holder, this_thread, atomic::Acquire, atomic::Acquire))
    return;
  if (holder == this_thread)
    core::panicking::panic_nounwind("std::process::exit called re-entrantly");
  // The winner is inside the C library's exit and takes this thread down
  // with the process; pause() only returns for a handled signal.
  for (;;)
    ::pause();
}

} // namespace velk::std::sys::exit_guard::posix
