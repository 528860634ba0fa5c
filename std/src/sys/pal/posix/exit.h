// Terminating the process through the C library's exit, and work registered
// to run then.
#pragma once

#include "core/src/primitive.h"

namespace velk::std::sys::pal::posix::os {

// Passes the exit guard (only the first thread to get here continues; see
// exit_guard::unique_thread_exit), then calls the C library's exit(code),
// which runs the C-level exit handlers and ends the process.
[[noreturn]] void exit(i32 code);

// Registers `handler(context)` with the C library's exit handlers
// (`__cxa_atexit` with this library's handle): it runs when the process
// leaves through exit or a return from its `main`, before the handlers
// registered earlier, or when this library is unloaded, if that comes
// first. Returns false when the C library cannot take it (out of memory).
[[nodiscard]] bool at_exit(void (*handler)(void *), void *context);

} // namespace velk::std::sys::pal::posix::os
