// The per-thread slot that holds the calling thread's spawn hooks.
#include "std/src/sys/thread_local/spawn_hooks.h"

namespace velk::std::sys::thread_local_::spawn_hooks {

static constinit thread_local native::EagerStorage<
    std::thread::spawnhook::SpawnHooks>
    SPAWN_HOOKS;

native::EagerStorage<std::thread::spawnhook::SpawnHooks> &get() {
  return SPAWN_HOOKS;
}

} // namespace velk::std::sys::thread_local_::spawn_hooks
