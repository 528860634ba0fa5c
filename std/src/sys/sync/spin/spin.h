// Bounded spinning before a lock sleeps: a short busy wait that wins when the
// holder releases within a few hundred cycles and costs little when not.
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/macros/architectures.h"
#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"

#if VELK_TARGET_ARCH_IS_AARCH64
#include "std/src/sys/sync/spin/aarch64/spin_hint.h"
#elif VELK_TARGET_ARCH_IS_X86_64
#include "std/src/sys/sync/spin/x86_64/spin_hint.h"
#endif

namespace velk::std::sys::sync::spin {

// The most hint-and-reload rounds that precede a sleep.
inline constexpr u32 SPIN_LIMIT = 100;

// The opening rounds in which a reload that finds the line rewritten by
// another core ends the spin.
inline constexpr u32 EARLY_ROUNDS = 3;

// How a spin ended: the last value read, and whether the spin gave up
// because the word kept changing hands out of its sight (see
// spin_while_watching).
template <class T> struct SpinEnd {
  T value;
  bool changed_hands;
};

namespace detail {

// spin_while_watching with the classification of reload times as a
// parameter, so that tests can fix it.
template <class T, class Pred, class IsRemote>
requires cxx::is_invocable_r_v<bool, Pred, T> &&
    cxx::is_invocable_r_v<bool, IsRemote, u64>
[[nodiscard]] inline SpinEnd<T> spin_while_watching(const Atomic<T> &word,
                                                    Pred keep_spinning,
                                                    bool trust_first_reload,
                                                    IsRemote is_remote) {
  u32 rounds = 0;
  for (;;) {
    u64 start = reload_timer_start();
    T value = word.load(atomic::Relaxed);
    u64 ticks = reload_timer_stop() - start;
    if (!keep_spinning(value) || rounds == SPIN_LIMIT)
      return {value, false};
    // The first load follows the failed attempt that brought the line here,
    // or a sleep; on its own it tells nothing about other writers.
    if ((rounds != 0 || trust_first_reload) && rounds <= EARLY_ROUNDS &&
        is_remote(ticks))
      return {value, true};
    spin_loop_hint();
    ++rounds;
  }
}

template <class T, class Pred, class IsRemote>
requires cxx::is_invocable_r_v<bool, Pred, T> &&
    cxx::is_invocable_r_v<bool, IsRemote, u64>
[[nodiscard]] inline T spin_while(const Atomic<T> &word, Pred keep_spinning,
                                  IsRemote is_remote) {
  return spin_while_watching(word, keep_spinning, false, is_remote).value;
}

} // namespace detail

// Reloads `word` (relaxed), with a spin-wait hint before each reload after
// the first, until `keep_spinning` rejects the value or SPIN_LIMIT hints
// have been spent, and returns the last value read.
//
// The spin also gives up when, within its first EARLY_ROUNDS rounds, a
// reload has to fetch the line from another core and still reads a value to
// wait out. The word was written in those few tens of nanoseconds without
// this thread seeing it leave that state: the lock is changing hands among
// threads that keep its line in their caches and win every race against
// this one. Watching it only slows them down, since each reload forces their
// next write to fetch the line back, so sleeping serves everyone better. A
// holder with a longer critical section leaves the word alone for those
// rounds; it is waited out for the full count, handovers to other spinners
// included, as they are the chances this thread has of taking the lock.
//
// An interrupt inside a timed load can make it look remote, so an early stop
// may also happen now and then without other writers; that only costs the
// spin it cut short.
template <class T, class Pred>
requires cxx::is_invocable_r_v<bool, Pred, T>
[[nodiscard]] inline T spin_while(const Atomic<T> &word, Pred keep_spinning) {
  return detail::spin_while(word, keep_spinning,
                            [](u64 ticks) { return is_remote_reload(ticks); });
}

// spin_while that also reports whether it gave up early because the word
// changed hands unseen.
//
// With `trust_first_reload` the very first load may end the spin that way
// too. That suits a spin that starts after a sleep, whose first load always
// fetches the line from elsewhere: the caller passes true only when it
// already saw the word change hands unseen before it slept. A lock cycling
// that fast among threads that never sleep is most likely still doing so,
// and finding it held again is then enough: the second remote load that
// would confirm it costs the holder one more fetch of the line on every
// wake-up. A thread that slept after waiting out a long critical section
// passes false and waits the holder out in full again.
template <class T, class Pred>
requires cxx::is_invocable_r_v<bool, Pred, T>
[[nodiscard]] inline SpinEnd<T> spin_while_watching(const Atomic<T> &word,
                                                    Pred keep_spinning,
                                                    bool trust_first_reload) {
  return detail::spin_while_watching(
      word, keep_spinning, trust_first_reload,
      [](u64 ticks) { return is_remote_reload(ticks); });
}

} // namespace velk::std::sys::sync::spin
