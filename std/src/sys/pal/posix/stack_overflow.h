// Stack-overflow detection: the parts that start-up and shutdown call.
#pragma once

#include "core/src/primitive.h"

namespace velk::std::sys::pal::posix::stack_overflow {

// What make_handler set up for one thread, for drop_handler to release.
struct Handler {
  void *data;
};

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

// Records the calling thread's guard-page range and its name (`name`, a
// NUL-terminated string, or null for an unnamed thread) for the report of
// a stack overflow, and installs an alternate signal stack when the
// overflow handlers are active. `main_thread` is true only for start-up's
// call.
//
// FIXME(stack-overflow): records nothing yet and returns an empty handler.
[[nodiscard]] Handler make_handler(bool main_thread, const u8 *name);

// Frees the alternate signal stack of `handler` and forgets the calling
// thread's record.
//
// FIXME(stack-overflow): nothing to release yet.
void drop_handler(Handler handler);

} // namespace velk::std::sys::pal::posix::stack_overflow
