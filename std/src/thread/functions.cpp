// Parking, sleeping and yielding the calling thread.
#include "std/src/thread/functions.h"

#include "std/src/panic/catch_unwind.h"
#include "std/src/rt/fatal.h"
#include "std/src/sys/thread/posix/sleep.h"
#include "std/src/thread/current.h"

namespace velk::std::thread {

using core::time::Duration;

// A parker left half-way by a panic could not be trusted by the thread that
// wakes it, so a panic ends the process instead; the hook has reported it.
template <class F> static void without_unwinding(F &&f) {
  auto ran = panic::catch_unwind(static_cast<F &&>(f));
  if (VELK_UNLIKELY(ran.is_err())) {
    (void)static_cast<decltype(ran) &&>(ran).take_error().into_raw();
    rt::fatal_runtime_error(
        "an irrecoverable error occurred while synchronizing threads");
  }
}

void park() {
  without_unwinding([] { current::current().park(); });
}

void park_timeout(Duration timeout) {
  without_unwinding([timeout] { current::current().park_timeout(timeout); });
}

void park_timeout_ms(u32 ms) {
  park_timeout(Duration(ms / 1000, (ms % 1000) * 1000000));
}

void sleep(Duration duration) { sys::thread::posix::sleep(duration); }

void sleep_ms(u32 ms) { sleep(Duration::from_millis(ms)); }

void sleep_until(time::Instant deadline) {
  sys::thread::posix::sleep_until(deadline.as_inner().t);
}

void yield_now() { sys::thread::posix::yield_now(); }

} // namespace velk::std::thread
