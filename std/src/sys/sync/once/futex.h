// The futex `Once`: one 32-bit word that runs an initialiser exactly once
// across all threads, with the threads that arrive meanwhile asleep on the
// word until it is done.
//
//   constinit Once once;                  // INCOMPLETE, no construction
//   if (!once.is_completed())
//     once.call(false, init, &context, Location::caller());
//
// The public front end is std::sync::Once (std/src/sync/once.h).
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"

namespace velk::std::sys::sync::once::futex {

// The low two bits of the word hold the state; the zero word is COMPLETE so
// that the fast-path check is a load compared against zero.
inline constexpr u32 COMPLETE = 0;
inline constexpr u32 RUNNING = 1;
inline constexpr u32 POISONED = 2;
inline constexpr u32 INCOMPLETE = 3;
inline constexpr u32 STATE_MASK = 3;
// Set while at least one thread sleeps on the word; cleared by the end of a
// run, which then wakes them all.
inline constexpr u32 QUEUED = 4;

// What an initialiser is told and may decide: whether an earlier attempt
// panicked or gave up, and whether this attempt completes the `Once` or
// leaves it poisoned for a later forced call.
class OnceState {
public:
  constexpr OnceState(bool was_poisoned, u32 on_drop)
      : poisoned(was_poisoned), set_state_on_drop_to(on_drop) {}

  // True when an earlier initialiser panicked or called `poison`.
  [[nodiscard]] constexpr bool is_poisoned() const { return poisoned; }

  // Makes this run end in the poisoned state instead of completing: the
  // `Once` stays uninitialised and only a forced call can run again.
  constexpr void poison() { set_state_on_drop_to = POISONED; }

  // The state the run will publish when the initialiser returns.
  [[nodiscard]] constexpr u32 state_on_drop() const {
    return set_state_on_drop_to;
  }

private:
  bool poisoned;
  u32 set_state_on_drop_to;
};

// A type-erased initialiser: `context` is whatever the front end passed.
using InitFn = void (*)(void *context, OnceState &state);

class Once {
public:
  constexpr Once() : state_and_queued(INCOMPLETE) {}
  Once(const Once &) = delete;
  Once &operator=(const Once &) = delete;

  // True once an initialiser has completed. An acquire load: everything the
  // initialiser wrote is visible to a caller that sees true.
  [[nodiscard]] bool is_completed() const {
    return state_and_queued.load(atomic::Acquire) == COMPLETE;
  }

  // Runs `init(context, state)` unless the `Once` is complete; if another
  // thread is running its initialiser, sleeps until that run ends and looks
  // again. With `ignore_poisoning` a poisoned `Once` runs `init` again (the
  // state then says it was poisoned); without it a poisoned `Once` panics
  // with "Once instance has previously been poisoned" at `location`. If
  // `init` panics, the `Once` becomes poisoned and the panic continues.
  VELK_EXPORT void call(bool ignore_poisoning, InitFn init, void *context,
                        const core::panic::Location &location);

  // Returns once the `Once` is complete, sleeping while it is not. A
  // poisoned `Once` panics with "Once instance has previously been
  // poisoned" at `location`, unless `ignore_poisoning` is set: then the
  // caller sleeps until a later forced call completes it.
  VELK_EXPORT void wait(bool ignore_poisoning,
                        const core::panic::Location &location);

  // The whole word (state bits and QUEUED), for tests and diagnostics; it may
  // change as soon as it has been read.
  [[nodiscard]] u32 word() const {
    return state_and_queued.load(atomic::Relaxed);
  }

private:
  Atomic<u32> state_and_queued;
};

static_assert(sizeof(Once) == sizeof(u32) && alignof(Once) == alignof(u32));
static_assert(cxx::is_trivially_destructible_v<Once>);

} // namespace velk::std::sys::sync::once::futex
