// Terminating the process through the C library's exit.
#pragma once

#include "core/src/primitive.h"

namespace velk::std::sys::pal::posix::os {

// Passes the exit guard (only the first thread to get here continues; see
// exit_guard::unique_thread_exit), then calls the C library's exit(code),
// which runs the C-level exit handlers and ends the process.
[[noreturn]] void exit(i32 code);

} // namespace velk::std::sys::pal::posix::os
