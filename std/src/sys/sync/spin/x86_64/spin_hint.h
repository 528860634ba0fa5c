// The x86-64 spin-wait hint; private to std/src/sys/sync/spin/spin.h.
#pragma once

namespace velk::std::sys::sync::spin {

// `pause` tells the core that this is a busy wait: it stops speculating
// ahead into a memory-order violation and frees resources for the sibling
// hyperthread.
inline void spin_loop_hint() { __builtin_ia32_pause(); }

} // namespace velk::std::sys::sync::spin
