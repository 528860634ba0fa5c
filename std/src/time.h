// Readings of the monotonic clock (`Instant`) and of the wall clock
// (`SystemTime`), and the spans between them.
//
//   Instant start = Instant::now();
//   do_work();
//   Duration took = start.elapsed();           // never fails, never negative
//
//   Result<Duration, SystemTimeError> since = SystemTime::now().duration_since(
//       UNIX_EPOCH);                           // Err if the clock reads 1969
//
// An Instant's origin is unspecified: only differences and comparisons mean
// something. Every reading asks the kernel; no value is cached or clamped
// against earlier readings.
#pragma once

#include "core/src/cxx/compare.h"
#include "core/src/fmt/rt.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/result.h"
#include "core/src/time.h"
#include "std/src/sys/pal/time.h"

namespace velk::std::time {

using core::time::Duration;

class Instant {
public:
  // The current reading of the monotonic clock. Panics if the clock cannot
  // be read.
  [[nodiscard]] VELK_EXPORT static Instant now();

  // self - earlier, or None when `earlier` is later than self.
  [[nodiscard]] VELK_EXPORT Option<Duration>
  checked_duration_since(Instant earlier) const;
  // self - earlier, or ZERO when `earlier` is later than self.
  [[nodiscard]] VELK_EXPORT Duration
  saturating_duration_since(Instant earlier) const;
  [[nodiscard]] Duration duration_since(Instant earlier) const {
    return saturating_duration_since(earlier);
  }
  // The time since self; ZERO if the clock reads earlier than self.
  [[nodiscard]] VELK_EXPORT Duration elapsed() const;

  // self moved by `d`, or None when the result is out of range.
  [[nodiscard]] VELK_EXPORT Option<Instant> checked_add(Duration d) const;
  [[nodiscard]] VELK_EXPORT Option<Instant> checked_sub(Duration d) const;

  // Panicking forms of checked_add and checked_sub; see the operators below.
  Instant &operator+=(Duration d);
  Instant &operator-=(Duration d);

  friend bool operator==(const Instant &, const Instant &) = default;
  friend auto operator<=>(const Instant &, const Instant &) = default;

  // The platform value, for the library's own platform code.
  [[nodiscard]] static constexpr Instant
  from_inner(sys::pal::time::Instant inner) {
    return Instant(inner);
  }
  [[nodiscard]] constexpr sys::pal::time::Instant as_inner() const {
    return inner;
  }

private:
  explicit constexpr Instant(sys::pal::time::Instant t) : inner(t) {}

  sys::pal::time::Instant inner;
};

// t moved by d. Panic with "overflow when adding duration to instant" or
// "overflow when subtracting duration from instant" when the result is out of
// range.
[[nodiscard]] VELK_EXPORT Instant operator+(Instant t, Duration d);
[[nodiscard]] VELK_EXPORT Instant operator-(Instant t, Duration d);
inline Instant &Instant::operator+=(Duration d) { return *this = *this + d; }
inline Instant &Instant::operator-=(Duration d) { return *this = *this - d; }
// a.saturating_duration_since(b): never negative, never a panic.
[[nodiscard]] inline Duration operator-(Instant a, Instant b) {
  return a.saturating_duration_since(b);
}

// The error of `SystemTime::duration_since` when the argument is later than
// the receiver: holds by how much.
class SystemTimeError {
public:
  explicit constexpr SystemTimeError(Duration d) : later_by(d) {}

  // The positive amount by which the argument was later.
  [[nodiscard]] constexpr Duration duration() const { return later_by; }

  friend constexpr bool operator==(const SystemTimeError &,
                                   const SystemTimeError &) = default;

private:
  Duration later_by;
};

class SystemTime {
public:
  // The current reading of the wall clock. Panics if the clock cannot be
  // read.
  [[nodiscard]] VELK_EXPORT static SystemTime now();

  // self - earlier, or a SystemTimeError holding earlier - self when
  // `earlier` is later.
  [[nodiscard]] VELK_EXPORT Result<Duration, SystemTimeError>
  duration_since(SystemTime earlier) const;
  // The time since self; an error when the wall clock now reads earlier
  // (it was set back).
  [[nodiscard]] VELK_EXPORT Result<Duration, SystemTimeError> elapsed() const;

  // self moved by `d`, or None when the result is out of range.
  [[nodiscard]] VELK_EXPORT Option<SystemTime> checked_add(Duration d) const;
  [[nodiscard]] VELK_EXPORT Option<SystemTime> checked_sub(Duration d) const;

  // Panicking forms of checked_add and checked_sub; see the operators below.
  SystemTime &operator+=(Duration d);
  SystemTime &operator-=(Duration d);

  friend constexpr bool operator==(const SystemTime &,
                                   const SystemTime &) = default;
  friend constexpr auto operator<=>(const SystemTime &,
                                    const SystemTime &) = default;

  // The platform value, for the library's own platform code (file times).
  [[nodiscard]] static constexpr SystemTime
  from_inner(sys::pal::time::SystemTime inner) {
    return SystemTime(inner);
  }
  [[nodiscard]] constexpr sys::pal::time::SystemTime as_inner() const {
    return inner;
  }

private:
  explicit constexpr SystemTime(sys::pal::time::SystemTime t) : inner(t) {}

  sys::pal::time::SystemTime inner;
};

// t moved by d. Panic with the same messages as for Instant, word for word:
// "overflow when adding duration to instant" or "overflow when subtracting
// duration from instant".
[[nodiscard]] VELK_EXPORT SystemTime operator+(SystemTime t, Duration d);
[[nodiscard]] VELK_EXPORT SystemTime operator-(SystemTime t, Duration d);
inline SystemTime &SystemTime::operator+=(Duration d) {
  return *this = *this + d;
}
inline SystemTime &SystemTime::operator-=(Duration d) {
  return *this = *this - d;
}

// 1970-01-01 00:00:00 UTC, the wall clock's origin.
inline constexpr SystemTime UNIX_EPOCH =
    SystemTime::from_inner(sys::pal::time::UNIX_EPOCH);

} // namespace velk::std::time

namespace velk::core::fmt {

// "second time provided was later than self".
template <> struct Display<std::time::SystemTimeError> {
  VELK_EXPORT static Result fmt(const std::time::SystemTimeError &e,
                                Formatter &f);
};
// 'SystemTimeError(1.5s)': the amount by which the argument was later.
template <> struct Debug<std::time::SystemTimeError> {
  VELK_EXPORT static Result fmt(const std::time::SystemTimeError &e,
                                Formatter &f);
};
// 'Instant { tv_sec: 12, tv_nsec: 345 }', the clock's reading.
template <> struct Debug<std::time::Instant> {
  VELK_EXPORT static Result fmt(const std::time::Instant &t, Formatter &f);
};
// 'SystemTime { tv_sec: 12, tv_nsec: 345 }', seconds since the epoch.
template <> struct Debug<std::time::SystemTime> {
  VELK_EXPORT static Result fmt(const std::time::SystemTime &t, Formatter &f);
};

} // namespace velk::core::fmt
