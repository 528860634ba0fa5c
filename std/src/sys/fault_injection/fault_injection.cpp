// The per-thread plan of the fault-injection seam.
#include "std/src/sys/fault_injection/fault_injection.h"

#include <errno.h>

#include "core/src/sync/atomic.h"

namespace velk::std::sys::fault_injection {

namespace {
struct State {
  Plan plan{Op::Read, 0, Fault::Eio};
  u64 seen;
  bool armed;
  bool fired;
};
} // namespace

// Threads with a plan armed: the fast path of check() reads only this.
static constinit Atomic<u32> ARMED_THREADS{0};
static constinit thread_local State STATE{};

// Relaxed is enough: a thread sees its own increment, and another thread's plan only sends this
// one to check_slow, where its own unarmed STATE lets the call pass.
bool detail::any_armed() { return ARMED_THREADS.load(atomic::Relaxed) != 0; }

void arm(Plan plan) {
  // The counter holds threads, not plans, so replacing a plan must not count this thread twice.
  if (!STATE.armed)
    ARMED_THREADS.fetch_add(1, atomic::Relaxed);
  STATE = State{plan, 0, true, false};
}

bool disarm() {
  if (STATE.armed)
    ARMED_THREADS.fetch_sub(1, atomic::Relaxed);
  bool fired = STATE.fired;
  STATE = State{};
  return fired;
}

Verdict detail::check_slow(Call call, usize len) {
  Verdict pass{0, len, false};
  State &s = STATE;
  if (!s.armed || s.fired || !s.plan.matches(call))
    return pass;
  // Only matching calls advance `seen`: with nth 3, two pass and the third fires. An nth of 0 is
  // never reached in practice, as counting starts at 1.
  if (++s.seen != s.plan.nth)
    return pass;
  // A plan fires once; later calls pass until arm() resets the state.
  s.fired = true;
  if (call == Call::Alloc)
    return Verdict{0, len, true};
  if (s.plan.fault == Fault::Short) {
    // A length of 5 becomes 2, 1 stays 1 and 0 stays 0.
    usize half = len / 2;
    return Verdict{0, half == 0 ? (len == 0 ? 0 : 1) : half, false};
  }
  // On a call that is not an allocation this fault changes nothing, yet disarm() still reports it
  // as fired.
  if (s.plan.fault == Fault::AllocFailure)
    return pass;
  return Verdict{errno_of(s.plan.fault), len, false};
}

static constinit Atomic<int> REFUSED[MECHANISM_COUNT] = {};
static constinit Atomic<u64> CALLS[MECHANISM_COUNT] = {};

void refuse(Mechanism m, int error) {
  REFUSED[static_cast<usize>(m)].store(error, atomic::Relaxed);
}

int refused(Mechanism m) {
  CALLS[static_cast<usize>(m)].fetch_add(1, atomic::Relaxed);
  return REFUSED[static_cast<usize>(m)].load(atomic::Relaxed);
}

u64 calls(Mechanism m) {
  return CALLS[static_cast<usize>(m)].load(atomic::Relaxed);
}

void reset_calls() {
  for (Atomic<u64> &c : CALLS)
    c.store(0, atomic::Relaxed);
}

} // namespace velk::std::sys::fault_injection
