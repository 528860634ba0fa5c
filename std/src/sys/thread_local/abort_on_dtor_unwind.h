// A guard around a thread-local destructor that ends the process if the
// destructor unwinds: nothing above a destructor run at thread exit could
// catch the panic.
//
//   DtorUnwindGuard guard;
//   value.~T();        // may panic
//   guard.disarm();    // reached only when it did not
#pragma once

#include "core/src/macros/attributes.h"

namespace velk::std::sys::thread_local_::abort_on_dtor_unwind {

class DtorUnwindGuard {
public:
  constexpr DtorUnwindGuard() = default;
  DtorUnwindGuard(const DtorUnwindGuard &) = delete;
  DtorUnwindGuard &operator=(const DtorUnwindGuard &) = delete;

  // The guarded code finished normally.
  void disarm() { armed = false; }

  // Still armed means the guarded code is unwinding: writes "fatal runtime
  // error: thread local panicked on drop, aborting" and aborts.
  ~DtorUnwindGuard() {
    if (armed)
      abort_unwinding();
  }

  // Writes the line above and aborts.
  [[noreturn]] VELK_EXPORT static void abort_unwinding();

private:
  bool armed = true;
};

} // namespace velk::std::sys::thread_local_::abort_on_dtor_unwind
