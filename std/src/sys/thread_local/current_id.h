// The per-thread word that holds the calling thread's id.
//
// The word lives here, with the other thread-local state of the platform
// layer; std/src/thread/current/id.h gives it its meaning.
#pragma once

#include "core/src/primitive.h"

namespace velk::std::sys::thread_local_::current_id {

// The calling thread's id number, or 0 while it has none. Constant-initialised
// and without a destructor, so it can be read at any time, also while the
// thread's other thread-local data is being torn down.
[[nodiscard]] u64 get();

// Stores the calling thread's id number.
void set(u64 id);

} // namespace velk::std::sys::thread_local_::current_id
