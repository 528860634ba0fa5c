// The conventions every system-call wrapper of this directory follows: a
// C-library call that returns -1 has failed and errno says why; the calls
// of the POSIX threads family return the error number instead; and the
// retry on EINTR that a call site needs, written once.
//
//   io::Result<isize> n = cvt(::read(fd, buf, len));     // in a wrapper
//   io::Result<Unit> r = cvt_nz(::pthread_attr_init(&attr)); // 0 or errno
//   VELK_TRY_ASSIGN(RawFd fd, retry_on_interrupt([&] {     // at a call site
//     return posix::open(path, flags, mode);
//   }));
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "std/src/io/error.h"

#include <errno.h>

namespace velk::std::sys::syscall::posix {

// Return types of calls that signal failure with -1.
template <class T>
concept MinusOneOnError =
    cxx::is_integral_v<T> && cxx::is_signed_v<T> && !cxx::is_same_v<T, bool>;

// `result`, or the calling thread's errno as an error when it is -1. Call it
// directly on the value the C library returned, so errno is read before
// anything else can change it. Only the wrappers of this directory call it.
template <MinusOneOnError T> [[nodiscard]] io::Result<T> cvt(T result) {
  if (result == -1)
    return Err(io::Error::last_os_error());
  return Ok(result);
}

// For calls that return 0 on success and an error number otherwise (the
// POSIX threads family, clock_nanosleep); errno is not involved.
[[nodiscard]] inline io::Result<Unit> cvt_nz(int error) {
  if (error == 0)
    return Ok();
  return Err(io::Error::from_raw_os_error(error));
}

// Whether `r` failed with EINTR.
template <class T> [[nodiscard]] bool is_interrupted(const io::Result<T> &r) {
  return r.is_err() && r.error_ref().raw_os_error() == Some(EINTR);
}

// Calls `call` (taking no arguments, returning a wrapper's io::Result)
// until it does not fail with EINTR, and returns that result. There is no
// limit on the number of attempts. For the calls that are restartable by
// design (open, fsync, ftruncate, ...); a single read or write on a
// descriptor is not, and its composite operations retry on their own.
template <class F>
requires requires(F &f) { f().is_err(); }
[[nodiscard]] cxx::invoke_result_t<F &> retry_on_interrupt(F &&call) {
  for (;;) {
    cxx::invoke_result_t<F &> r = call();
    if (!is_interrupted(r))
      return r;
  }
}

} // namespace velk::std::sys::syscall::posix
