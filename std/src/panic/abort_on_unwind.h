// Code that may not unwind, the body of a destructor most often: a panic out
// of it ends the process with the report of a panic that cannot unwind,
// instead of reaching the C++ library's terminate handler.
//
//   ~Flusher() {
//     velk::std::panic::abort_on_unwind([this] { flush_or_panic(); });
//   }
//
// A destructor that runs while its thread unwinds from a panic (it is one of
// the frames that panic cleans up) and panics itself can neither unwind nor
// return: its panic is reported (with a full backtrace, the thread now
// unwinding twice), then "panic in a destructor during cleanup", then the
// process aborts with "thread caused non-unwinding panic. aborting.".
// Outside of unwinding the second report reads "panic in a function that
// cannot unwind".
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/panicking.h"
#include "std/src/panic/catch_unwind.h"
#include "std/src/thread/panicking.h"

namespace velk::std::panic {

namespace detail {

// Destroyed while armed only when the guarded call unwinds: ends the
// process there, before the unwinding goes any further.
class NoUnwindGuard {
public:
  explicit NoUnwindGuard(bool in_cleanup) : cleanup(in_cleanup) {}
  NoUnwindGuard(const NoUnwindGuard &) = delete;
  NoUnwindGuard &operator=(const NoUnwindGuard &) = delete;
  ~NoUnwindGuard() {
    if (!armed)
      return;
    if (cleanup)
      core::panicking::panic_in_cleanup();
    core::panicking::panic_cannot_unwind();
  }
  void disarm() { armed = false; }

private:
  bool cleanup;
  bool armed = true;
};

template <class F> struct NoUnwindCall {
  F *f;
  bool in_cleanup;
  void operator()() const {
    NoUnwindGuard guard(in_cleanup);
    (*f)();
    guard.disarm();
  }
};

} // namespace detail

// Calls `f()`; when a panic (or any exception) unwinds out of it, the
// process ends after the panic's report: through panic_in_cleanup when the
// thread was unwinding from another panic as `f` began, else through
// panic_cannot_unwind. Never unwinds.
template <class F>
requires cxx::is_invocable_v<F &>
void abort_on_unwind(F &&f) noexcept {
  detail::NoUnwindCall<cxx::remove_reference_t<F>> call{&f,
                                                        thread::panicking()};
  // A panic starts to unwind only once the search finds a handler, and a
  // frame above that may not unwind ends the search (the library's frames
  // fail it, a C++ frame's terminate handler takes over): the catch point
  // right here is the handler, so that the panic unwinds into the guard,
  // which ends the process before the catch is reached.
  auto never_caught = catch_unwind(call);
  (void)never_caught;
}

} // namespace velk::std::panic
