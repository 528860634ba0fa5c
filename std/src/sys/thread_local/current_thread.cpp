// The per-thread word that holds the calling thread's handle.
#include "std/src/sys/thread_local/current_thread.h"

namespace velk::std::sys::thread_local_::current_thread {

static constinit thread_local usize CURRENT = 0;

usize get() { return CURRENT; }

void set(usize word) { CURRENT = word; }

} // namespace velk::std::sys::thread_local_::current_thread
