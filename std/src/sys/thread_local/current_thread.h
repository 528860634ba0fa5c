// The per-thread word that holds the calling thread's handle.
//
// The word lives here, with the other thread-local state of the platform
// layer; std/src/thread/current.h gives it its meaning.
#pragma once

#include "core/src/primitive.h"

namespace velk::std::sys::thread_local_::current_thread {

// The calling thread's word: 0 until it is first set. Constant-initialised
// and without a destructor, so it can be read at any time, also while the
// thread's other thread-local data is being torn down.
[[nodiscard]] usize get();

// Stores the calling thread's word.
void set(usize word);

} // namespace velk::std::sys::thread_local_::current_thread
