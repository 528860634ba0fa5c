// Start-up and shutdown steps whose owners are not written yet, and the
// catch points around the steps and around the program's `main`.
#pragma once

#include "core/src/primitive.h"
#include "std/src/rt/lang_start.h"

namespace velk::std::rt::seams {

// A start-up or shutdown step, type-erased.
using Step = void (*)(void *context);

// Runs `step(context)`, a step of start-up, shutdown or the exit guard. A
// panic escaping `step` is a bug of the runtime: it is caught (the hook has
// reported it already) and the process ends in rt::handle_rt_panic.
void run_rt_step(Step step, void *context);

// Runs the program's `main` and returns its sign-extended status. A panic
// escaping `main` is caught and its payload dropped, and the exit code is
// 101; if dropping the payload panics in turn, the process ends with the
// fatal runtime error "drop of the panic payload panicked".
[[nodiscard]] isize run_main(const MainFn &main);

} // namespace velk::std::rt::seams
