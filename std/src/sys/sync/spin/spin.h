// Bounded spinning before a lock sleeps: a short busy wait that wins when the
// holder releases within a few hundred cycles and costs little when not.
#pragma once

#include "core/src/cxx.h"
#include "core/src/macros/architectures.h"
#include "core/src/primitive.h"

#if VELK_TARGET_ARCH_IS_AARCH64
#include "std/src/sys/sync/spin/aarch64/spin_hint.h"
#elif VELK_TARGET_ARCH_IS_X86_64
#include "std/src/sys/sync/spin/x86_64/spin_hint.h"
#endif

namespace velk::std::sys::sync::spin {

// How many hint-and-reload rounds precede a sleep.
inline constexpr u32 SPIN_LIMIT = 100;

// Reloads `word` (relaxed) until `keep_spinning` rejects the value or the
// rounds are used up, and returns the last value read.
template <class T, class Pred>
requires cxx::is_invocable_r_v<bool, Pred, T>
[[nodiscard]] inline T spin_while(const cxx::atomic<T> &word,
                                  Pred keep_spinning) {
  u32 rounds = SPIN_LIMIT;
  for (;;) {
    T value = word.load(cxx::memory_order_relaxed);
    if (!keep_spinning(value) || rounds == 0)
      return value;
    spin_loop_hint();
    --rounds;
  }
}

} // namespace velk::std::sys::sync::spin
