// Start-up and shutdown steps whose owners are not written yet. Each
// function here is the one place its owner fills in.
#pragma once

#include "core/src/primitive.h"
#include "std/src/rt/lang_start.h"

namespace velk::std::rt::seams {

// A start-up or shutdown step, type-erased.
using Step = void (*)(void *context);

// Runs `step(context)`, a step of start-up, shutdown or the exit guard.
//
// FIXME(unwind): once panics unwind, a panic escaping `step` is caught here,
// the panic accounting undone, and rt::handle_rt_panic called with the
// payload. Until then every panic ends the process inside the panic handler.
void run_rt_step(Step step, void *context);

// Runs the program's `main` and returns its sign-extended status.
//
// FIXME(unwind): once panics unwind, a panic escaping `main` is caught here,
// the panic accounting undone and the payload dropped, and the exit code is
// 101; a panic while dropping the payload ends with the fatal runtime error
// "drop of the panic payload panicked".
[[nodiscard]] isize run_main(const MainFn &main);

// Writes out what standard output still buffers and leaves it unbuffered,
// without waiting for another thread that holds its lock.
//
// FIXME(stdio): does nothing yet; the standard streams fill it in with their
// exit flush.
void flush_stdout_at_exit();

} // namespace velk::std::rt::seams
