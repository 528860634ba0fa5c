// The slow paths of the futex `Once`: claiming a run, sleeping behind one,
// and publishing its end.
#include "std/src/sys/sync/once/futex.h"

#include "core/src/option.h"
#include "core/src/panicking.h"
#include "core/src/sync/atomic.h"
#include "std/src/sys/pal/posix/futex.h"

namespace velk::std::sys::sync::once::futex {

namespace pal_futex = sys::pal::posix::futex;

[[noreturn]] static void panic_poisoned(const core::panic::Location &location) {
  core::panicking::panic("Once instance has previously been poisoned",
                         location);
}

namespace {

// Publishes the end of a run: on normal return the state the initialiser
// chose, on unwinding POISONED. One release swap both publishes what the
// initialiser wrote and clears QUEUED; whoever set QUEUED is then woken.
class CompletionGuard {
public:
  explicit CompletionGuard(Atomic<u32> *word)
      : state_and_queued(word), set_state_on_drop_to(POISONED) {}
  CompletionGuard(const CompletionGuard &) = delete;
  CompletionGuard &operator=(const CompletionGuard &) = delete;

  void set_state(u32 state) { set_state_on_drop_to = state; }

  ~CompletionGuard() {
    u32 old = state_and_queued->exchange(set_state_on_drop_to, atomic::Release);
    if ((old & QUEUED) != 0)
      pal_futex::futex_wake_all(state_and_queued);
  }

private:
  Atomic<u32> *state_and_queued;
  u32 set_state_on_drop_to;
};

} // namespace

// Marks the word as having a sleeper and sleeps while it stays `state`.
// Returns the word as it is after waking, or the newer value that made the
// compare-and-swap fail.
static u32 sleep_on(Atomic<u32> &word, u32 state) {
  if ((state & QUEUED) == 0) {
    if (!word.compare_exchange_weak(state, state | QUEUED, atomic::Acquire,
                                    atomic::Acquire))
      return state;
    state |= QUEUED;
  }
  (void)pal_futex::futex_wait(&word, state, None);
  return word.load(atomic::Acquire);
}

void Once::call(bool ignore_poisoning, InitFn init, void *context,
                const core::panic::Location &location) {
  u32 state = state_and_queued.load(atomic::Acquire);
  for (;;) {
    switch (state & STATE_MASK) {
    case COMPLETE:
      return;
    case POISONED:
      if (!ignore_poisoning)
        panic_poisoned(location);
      [[fallthrough]];
    case INCOMPLETE: {
      u32 running = (state & QUEUED) | RUNNING;
      if (!state_and_queued.compare_exchange_weak(
              state, running, atomic::Acquire, atomic::Acquire))
        continue;
      CompletionGuard guard(&state_and_queued);
      OnceState once_state((state & STATE_MASK) == POISONED, COMPLETE);
      init(context, once_state);
      guard.set_state(once_state.state_on_drop());
      return;
    }
    default: // RUNNING
      state = sleep_on(state_and_queued, state);
      break;
    }
  }
}

void Once::wait(bool ignore_poisoning, const core::panic::Location &location) {
  u32 state = state_and_queued.load(atomic::Acquire);
  for (;;) {
    u32 current = state & STATE_MASK;
    if (current == COMPLETE)
      return;
    if (current == POISONED && !ignore_poisoning)
      panic_poisoned(location);
    state = sleep_on(state_and_queued, state);
  }
}

} // namespace velk::std::sys::sync::once::futex
