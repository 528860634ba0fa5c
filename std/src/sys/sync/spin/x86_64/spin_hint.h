// The x86-64 spin-wait hint and reload timing; private to
// std/src/sys/sync/spin/spin.h.
#pragma once

#include "core/src/primitive.h"

namespace velk::std::sys::sync::spin {

// `pause` tells the core that this is a busy wait: it stops speculating
// ahead into a memory-order violation and frees resources for the sibling
// hyperthread. It takes about 28 ns (some 70 cycles) on recent AMD cores.
inline void spin_loop_hint() { __builtin_ia32_pause(); }

// Time-stamp counter reads that bracket one load; `rdtscp` waits until the
// load before it has completed, so the difference covers the load itself.
[[nodiscard]] inline u64 reload_timer_start() { return __builtin_ia32_rdtsc(); }
[[nodiscard]] inline u64 reload_timer_stop() {
  unsigned int processor_id;
  return __builtin_ia32_rdtscp(&processor_id);
}

// A bracketed load served by this core's cache takes about 50 ticks, most
// of it the counter reads; one that has to fetch the line from another
// core's cache takes 100 or more.
inline constexpr u64 REMOTE_RELOAD_TICKS = 80;

[[nodiscard]] inline bool is_remote_reload(u64 ticks) {
  return ticks >= REMOTE_RELOAD_TICKS;
}

} // namespace velk::std::sys::sync::spin
