// The per-thread panic state: how many panics are in progress on the calling
// thread, and whether it is running the panic hook.
//
// The state lives here, with the other thread-local state of the platform
// layer; std/src/panicking/panic_count.h gives it its meaning.
#pragma once

#include "core/src/primitive.h"

namespace velk::std::sys::thread_local_::local_panic_count {

struct LocalPanicCount {
  usize count;
  bool in_panic_hook;
};

// The calling thread's state: {0, false} until first changed.
// Constant-initialised and without a destructor, so it can be read and
// written at any time, also while the thread's other thread-local data is
// being torn down.
[[nodiscard]] LocalPanicCount &get();

} // namespace velk::std::sys::thread_local_::local_panic_count
