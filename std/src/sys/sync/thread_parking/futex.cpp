// Parking and unparking on the futex parker.
#include "std/src/sys/sync/thread_parking/futex.h"

#include "core/src/option.h"
#include "core/src/sync/atomic.h"
#include "std/src/sys/pal/posix/futex.h"

namespace velk::std::sys::sync::thread_parking::futex {

namespace pal_futex = sys::pal::posix::futex;

// The decrement moves NOTIFIED to EMPTY (token consumed, no sleep) or EMPTY
// to PARKED (the owner is about to sleep); only the owner ever decrements,
// so the word is never below PARKED.

void Parker::park() {
  if (state.fetch_sub(1, atomic::Acquire) == NOTIFIED)
    return;
  for (;;) {
    (void)pal_futex::futex_wait(&state, PARKED, None);
    i32 expected = NOTIFIED;
    if (state.compare_exchange_strong(expected, EMPTY, atomic::Acquire,
                                      atomic::Relaxed))
      return;
  }
}

void Parker::park_timeout(Duration timeout) {
  if (state.fetch_sub(1, atomic::Acquire) == NOTIFIED)
    return;
  (void)pal_futex::futex_wait(&state, PARKED, Some(timeout));
  // Whether the token arrived, the time ran out or the wake-up was
  // spurious, the owner leaves the parked state; a token that came
  // meanwhile is consumed by this exchange.
  state.exchange(EMPTY, atomic::Acquire);
}

void Parker::unpark() {
  if (state.exchange(NOTIFIED, atomic::Release) == PARKED)
    (void)pal_futex::futex_wake(&state);
}

} // namespace velk::std::sys::sync::thread_parking::futex
