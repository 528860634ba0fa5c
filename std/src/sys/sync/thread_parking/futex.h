// The futex thread parker: one token per thread that `unpark` grants and
// `park` consumes, sleeping until it is there.
//
//   // the thread that owns the parker      // any other thread
//   while (!done.load(acquire))             done.store(true, release);
//     parker.park();                        parker.unpark();
//
// A token granted before `park` makes it return at once; tokens do not add
// up beyond one. `park` may also return spuriously, so callers loop. Only
// the owning thread may park.
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"
#include "core/src/time.h"

namespace velk::std::sys::sync::thread_parking::futex {

using core::time::Duration;

class Parker {
public:
  static constexpr i32 EMPTY = 0;
  static constexpr i32 PARKED = -1;
  static constexpr i32 NOTIFIED = 1;

  constexpr Parker() = default;
  Parker(const Parker &) = delete;
  Parker &operator=(const Parker &) = delete;

  // Consumes the token, sleeping until one is granted. Only the owning
  // thread may call it.
  void park();
  // As `park`, giving up after `timeout`; the token, if it came meanwhile,
  // is consumed either way. Only the owning thread may call it.
  void park_timeout(Duration timeout);
  // Grants the token, waking the owner if it sleeps in `park`.
  void unpark();

  // The state word (EMPTY, PARKED or NOTIFIED), for tests and diagnostics.
  [[nodiscard]] i32 state_value() const { return state.load(atomic::Relaxed); }

private:
  Atomic<i32> state{EMPTY};
};

static_assert(sizeof(Parker) == sizeof(i32));
static_assert(cxx::is_trivially_destructible_v<Parker>);

} // namespace velk::std::sys::sync::thread_parking::futex
