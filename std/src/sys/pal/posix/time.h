// The platform time value `Timespec` (signed seconds and nanoseconds read
// from a clock), and the platform `Instant` and `SystemTime` built on it.
//
//   Timespec start = Timespec::now(CLOCK_ID_MONOTONIC);
//   Option<Timespec> deadline = start.checked_add_duration(timeout);
//   // None: too far away to express; wait without a deadline.
//   struct timespec c = deadline->as_timespec();  // for futex, nanosleep...
//
// Nothing here caches or shares state; every reading asks the kernel.
#pragma once

#include "core/src/cxx/compare.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/time.h"
#include "std/src/io/error.h"

// The C library's record; only code that includes <time.h> can use the
// conversion to it, which keeps the clock macros out of this header.
struct timespec;

namespace velk::std::sys::pal::posix::time {

using core::time::Duration;
using core::time::Nanoseconds;

// A clock identifier as the kernel numbers it.
using ClockId = i32;
inline constexpr ClockId CLOCK_ID_REALTIME = 0;
inline constexpr ClockId CLOCK_ID_MONOTONIC = 1;

// A point on a clock: seconds from the clock's origin (negative before it)
// and a non-negative fraction. Half a second before the origin is
// (-1, 500 000 000). Ordered by (tv_sec, tv_nsec).
struct Timespec {
  i64 tv_sec;
  Nanoseconds tv_nsec;

  constexpr Timespec() : tv_sec(0), tv_nsec() {}
  constexpr Timespec(i64 secs, Nanoseconds nsec)
      : tv_sec(secs), tv_nsec(nsec) {}

  // The origin of the clock, (0, 0).
  [[nodiscard]] static constexpr Timespec zero() { return Timespec(); }

  // The current reading of `clock`. Panics ("called `Result::unwrap()` on an
  // `Err` value") when the clock cannot be read or reports a nanosecond
  // field outside 0 ..= 999 999 999.
  [[nodiscard]] static Timespec now(ClockId clock);

  // A time delivered by the kernel as raw fields. Fails with the constant
  // error "invalid timestamp" (kind InvalidData) unless tv_nsec, read as
  // unsigned, is below one second, so negative values fail too.
  [[nodiscard]] static io::Result<Timespec> new_(i64 secs, i64 nsec);

  // self - other when other is not later, else the error holds
  // other - self. Exact over the whole range of both fields.
  [[nodiscard]] Result<Duration, Duration>
  sub_timespec(const Timespec &other) const;

  // self moved by `d`; None when the seconds leave the signed 64-bit range.
  // A duration above 2^63 - 1 seconds can still move a negative time.
  [[nodiscard]] Option<Timespec> checked_add_duration(const Duration &d) const;
  [[nodiscard]] Option<Timespec> checked_sub_duration(const Duration &d) const;

  // The same time as the C library's record.
  [[nodiscard]] ::timespec as_timespec() const;

  friend constexpr bool operator==(const Timespec &,
                                   const Timespec &) = default;
  friend constexpr auto operator<=>(const Timespec &,
                                    const Timespec &) = default;
};
static_assert(sizeof(Timespec) == 16);

// A reading of the monotonic clock.
struct Instant {
  Timespec t;

  [[nodiscard]] static Instant now();
  // self - earlier, or None when earlier is later.
  [[nodiscard]] Option<Duration>
  checked_sub_instant(const Instant &earlier) const;
  [[nodiscard]] Option<Instant> checked_add_duration(const Duration &d) const;
  [[nodiscard]] Option<Instant> checked_sub_duration(const Duration &d) const;

  friend constexpr bool operator==(const Instant &, const Instant &) = default;
  friend constexpr auto operator<=>(const Instant &, const Instant &) = default;
};

// A reading of the wall clock.
struct SystemTime {
  Timespec t;

  [[nodiscard]] static SystemTime now();
  // self - other, or as the error other - self when other is later.
  [[nodiscard]] Result<Duration, Duration>
  sub_time(const SystemTime &other) const;
  [[nodiscard]] Option<SystemTime>
  checked_add_duration(const Duration &d) const;
  [[nodiscard]] Option<SystemTime>
  checked_sub_duration(const Duration &d) const;

  friend constexpr bool operator==(const SystemTime &,
                                   const SystemTime &) = default;
  friend constexpr auto operator<=>(const SystemTime &,
                                    const SystemTime &) = default;
};

inline constexpr SystemTime UNIX_EPOCH{Timespec::zero()};

} // namespace velk::std::sys::pal::posix::time
