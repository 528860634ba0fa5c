// The per-thread slot that holds the calling thread's spawn hooks.
//
// The slot lives here, with the other thread-local state of the platform
// layer; std/src/thread/spawnhook.h gives it its meaning.
#pragma once

#include "std/src/sys/thread_local/native/eager.h"
#include "std/src/thread/spawnhook.h"

namespace velk::std::sys::thread_local_::spawn_hooks {

// The calling thread's slot: an empty list until first used, released when
// the thread exits (and only for threads that used it).
[[nodiscard]] native::EagerStorage<std::thread::spawnhook::SpawnHooks> &get();

} // namespace velk::std::sys::thread_local_::spawn_hooks
