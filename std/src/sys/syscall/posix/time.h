// The clock and sleep calls, one typed wrapper each; one attempt, no retry.
//
//   struct timespec ts;
//   VELK_TRY(sc::clock_gettime(CLOCK_ID_MONOTONIC, &ts));
//   io::Result<Unit> r = sc::nanosleep(&ts, &ts);   // EINTR: `ts` holds the
//   rest
#pragma once

#include "core/src/primitive.h"
#include "std/src/io/error.h"

struct timespec;

namespace velk::std::sys::syscall::posix {

// `clock_gettime(clock, out)`.
[[nodiscard]] io::Result<Unit> clock_gettime(i32 clock, ::timespec *out);
// `nanosleep(request, remain)`.
[[nodiscard]] io::Result<Unit> nanosleep(const ::timespec *request,
                                         ::timespec *remain);
// `clock_nanosleep(clock, flags, request, remain)`, whose error comes back
// as its result rather than in errno.
[[nodiscard]] io::Result<Unit> clock_nanosleep(i32 clock, i32 flags,
                                               const ::timespec *request,
                                               ::timespec *remain);
// `sched_yield()`.
[[nodiscard]] io::Result<Unit> sched_yield();

} // namespace velk::std::sys::syscall::posix
