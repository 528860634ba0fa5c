// Stack-overflow detection: the parts that start-up and shutdown call.
#pragma once

namespace velk::std::sys::pal::unix::stack_overflow {

// Arms stack-overflow detection for the main thread at start-up.
//
// FIXME(stack-overflow): does nothing yet. Stack-overflow detection fills it
// in: page size, the main thread's guard range, the SIGSEGV and SIGBUS
// handlers and the main thread's alternate signal stack.
void init();

// Releases the main thread's alternate signal stack at shutdown.
//
// FIXME(stack-overflow): does nothing yet; stack-overflow detection fills it
// in with drop_handler(MAIN_ALTSTACK).
void cleanup();

} // namespace velk::std::sys::pal::unix::stack_overflow
