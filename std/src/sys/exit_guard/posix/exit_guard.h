// The guard that lets exactly one thread terminate the process.
#pragma once

#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"

namespace velk::std::sys::exit_guard::posix {

// Identity of the first thread that began to terminate the process, 0 while
// nobody has. A thread's identity is the address of its errno cell: distinct
// for every live thread and available without allocation or thread-local
// set-up. Written once, never cleared.
extern constinit Atomic<usize> EXITING_THREAD_ID;

// Returns only in the first thread that calls it. A second call from that same
// thread (exit re-entered, for example from a handler the C library's exit
// runs) raises the non-unwinding panic "std::process::exit called
// re-entrantly", which aborts. Any other thread sleeps forever, so that it
// never races the terminating thread through the C library's exit.
void unique_thread_exit();

} // namespace velk::std::sys::exit_guard::posix
