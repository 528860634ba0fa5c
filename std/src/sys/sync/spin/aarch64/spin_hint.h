// The AArch64 spin-wait hint and reload timing; private to
// std/src/sys/sync/spin/spin.h.
#pragma once

#include "core/src/primitive.h"

namespace velk::std::sys::sync::spin {

// `yield` marks the busy wait for the core, which may hand its resources to
// another hardware thread.
inline void spin_loop_hint() { __asm__ __volatile__("yield" ::: "memory"); }

// The generic timer ticks at a few tens of megahertz on many cores, too
// coarse to tell a cache hit from a line fetched from another core, so
// reloads are not timed and none counts as remote.
[[nodiscard]] inline u64 reload_timer_start() { return 0; }
[[nodiscard]] inline u64 reload_timer_stop() { return 0; }
[[nodiscard]] inline bool is_remote_reload(u64) { return false; }

} // namespace velk::std::sys::sync::spin
