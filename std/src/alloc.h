// The out-of-memory path: the replaceable hook that reports a failed
// allocation, and the handler that runs it and ends the process.
//
//   static void log_oom(velk::alloc::alloc::Layout l) { ... }
//   std::alloc::set_alloc_error_hook(log_oom);
//   // from now on a failed allocation calls log_oom, then aborts
#pragma once

#include "alloc/src/alloc/layout.h"
#include "core/src/macros/attributes.h"
#include "core/src/sync/atomic.h"

namespace velk::std::alloc {

using velk::alloc::alloc::Layout;

// Called with the refused request before the process aborts. It may return;
// the process still aborts.
using AllocErrorHook = void (*)(Layout layout);

// The installed hook; null means default_alloc_error_hook. Stored with
// release and loaded with acquire ordering.
extern constinit Atomic<AllocErrorHook> HOOK;

// Installs `hook` for every thread; a thread running out of memory at the
// same moment sees either the old or the new hook.
VELK_EXPORT void set_alloc_error_hook(AllocErrorHook hook);

// Writes "memory allocation of {size} bytes failed\n" to standard error
// without allocating (a write error is ignored). When
// __velk_alloc_error_handler_should_panic_v2() is non-zero it panics with
// that message instead.
VELK_EXPORT void default_alloc_error_hook(Layout layout);

// Runs the hook (or the default one) with `layout`, then aborts the process.
// Takes no lock and allocates nothing.
[[noreturn]] void velk_oom(Layout layout);

} // namespace velk::std::alloc
