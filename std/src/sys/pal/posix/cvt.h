// The system-call conventions every platform wrapper follows: a C-library
// call that returns -1 has failed and errno says why; restartable calls are
// repeated while they fail with EINTR.
//
//   io::Result<isize> n = cvt(::read(fd, buf, len));    // one attempt
//   io::Result<int> fd = cvt_r([&] { return ::open(path, flags, mode); });
//   io::Result<Unit> r = cvt_nz(pthread_attr_init(&attr)); // 0 or errno
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "std/src/io/error.h"

#include <errno.h>

namespace velk::std::sys::pal::posix {

// Return types of calls that signal failure with -1.
template <class T>
concept MinusOneOnError =
    cxx::is_integral_v<T> && cxx::is_signed_v<T> && !cxx::is_same_v<T, bool>;

// `result`, or the calling thread's errno as an error when it is -1. Call it
// directly on the value the C library returned, so errno is read before
// anything else can change it.
template <MinusOneOnError T> [[nodiscard]] io::Result<T> cvt(T result) {
  if (result == -1)
    return Err(io::Error::last_os_error());
  return Ok(result);
}

// Calls `call` (taking no arguments, returning the C library's result)
// until it does not fail with EINTR, then converts its result as `cvt`
// does. There is no limit on the number of attempts.
template <class F>
requires MinusOneOnError<cxx::invoke_result_t<F &>>
[[nodiscard]] io::Result<cxx::invoke_result_t<F &>> cvt_r(F &&call) {
  for (;;) {
    io::Result<cxx::invoke_result_t<F &>> r = cvt(call());
    if (r.is_ok() || r.error_ref().raw_os_error() != Some(EINTR))
      return r;
  }
}

// For calls that return 0 on success and an error number otherwise (the
// POSIX threads family); errno is not involved.
[[nodiscard]] inline io::Result<Unit> cvt_nz(int error) {
  if (error == 0)
    return Ok();
  return Err(io::Error::from_raw_os_error(error));
}

} // namespace velk::std::sys::pal::posix
