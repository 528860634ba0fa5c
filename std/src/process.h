// Leaving the process early.
//
//   if (!config_ok) velk::std::process::exit(2);  // shutdown work, then exit
//   if (corrupted) velk::std::process::abort();   // SIGABRT, nothing else
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"

namespace velk::std::process {

// Ends the process with status `code` (the parent sees its low 8 bits). Runs
// the runtime's shutdown work first (once per process, shared with a `main`
// that returns), then the C library's exit, which runs the C-level exit
// handlers. Only the first thread to exit terminates the process; any other
// thread calling this meanwhile never returns. Calling it again from the
// exiting thread, for example from an exit handler, aborts the process with
// the panic message "std::process::exit called re-entrantly". Destructors of
// live objects on any stack do not run.
[[noreturn]] VELK_EXPORT void exit(i32 code);

// Ends the process at once with SIGABRT: no shutdown work, no exit handlers,
// no message, no unwinding.
[[noreturn]] VELK_EXPORT void abort();

} // namespace velk::std::process
