// The AArch64 spin-wait hint; private to std/src/sys/sync/spin/spin.h.
#pragma once

namespace velk::std::sys::sync::spin {

// `yield` marks the busy wait for the core, which may hand its resources to
// another hardware thread.
inline void spin_loop_hint() { __asm__ __volatile__("yield" ::: "memory"); }

} // namespace velk::std::sys::sync::spin
