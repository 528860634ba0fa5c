// Instant and SystemTime over the platform clock readings.
#include "std/src/time.h"

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/num.h"
#include "core/src/time.h"

namespace velk::std::time {

// Wraps the platform's clock values in the public types and turns platform results into Option,
// Result or a panic. Arithmetic is passed down to `inner`; a None from there travels up through
// the checked methods, and the operators turn it into a panic. The elapsed methods take a fresh
// reading with now() and subtract the receiver from it. The clocks part ways when the argument is
// the later one: Instant gives None or zero, SystemTime an error holding the gap. The formatters
// at the end reach the raw timespec through as_inner().
Instant Instant::now() {
  return Instant(sys::pal::posix::time::Instant::now());
}

Option<Duration> Instant::checked_duration_since(Instant earlier) const {
  return inner.checked_sub_instant(earlier.inner);
}

// With self at 3 s and `earlier` at 5 s the checked form gives None, which becomes ZERO here.
Duration Instant::saturating_duration_since(Instant earlier) const {
  return checked_duration_since(earlier).unwrap_or(Duration::ZERO);
}

Duration Instant::elapsed() const {
  return Instant::now().saturating_duration_since(*this);
}

Option<Instant> Instant::checked_add(Duration d) const {
  // The platform type does the range check; `moved` may be read only once None has been ruled out.
  Option<sys::pal::posix::time::Instant> moved = inner.checked_add_duration(d);
  if (moved.is_none())
    return None;
  return Some(Instant(*moved));
}

Option<Instant> Instant::checked_sub(Duration d) const {
  Option<sys::pal::posix::time::Instant> moved = inner.checked_sub_duration(d);
  if (moved.is_none())
    return None;
  return Some(Instant(*moved));
}

Instant operator+(Instant t, Duration d) {
  return t.checked_add(d).expect("overflow when adding duration to instant");
}

Instant operator-(Instant t, Duration d) {
  return t.checked_sub(d).expect(
      "overflow when subtracting duration from instant");
}

SystemTime SystemTime::now() {
  return SystemTime(sys::pal::posix::time::SystemTime::now());
}

Result<Duration, SystemTimeError>
SystemTime::duration_since(SystemTime earlier) const {
  // Both sides carry a Duration, and the Err side is the distance the other way: self at 10 s and
  // `earlier` at 12 s give Err(2 s).
  Result<Duration, Duration> r = inner.sub_time(earlier.inner);
  if (r.is_err())
    return Err(SystemTimeError(r.error_ref()));
  return Ok(r.value_ref());
}

// No saturation here, unlike Instant::elapsed: a clock set back since self was read reaches the
// caller as an error.
Result<Duration, SystemTimeError> SystemTime::elapsed() const {
  return SystemTime::now().duration_since(*this);
}

Option<SystemTime> SystemTime::checked_add(Duration d) const {
  Option<sys::pal::posix::time::SystemTime> moved =
      inner.checked_add_duration(d);
  if (moved.is_none())
    return None;
  return Some(SystemTime(*moved));
}

Option<SystemTime> SystemTime::checked_sub(Duration d) const {
  Option<sys::pal::posix::time::SystemTime> moved =
      inner.checked_sub_duration(d);
  if (moved.is_none())
    return None;
  return Some(SystemTime(*moved));
}

// The wall-clock operators share the monotonic clock's messages: the
// wording says "instant" for both.
SystemTime operator+(SystemTime t, Duration d) {
  return t.checked_add(d).expect("overflow when adding duration to instant");
}

SystemTime operator-(SystemTime t, Duration d) {
  return t.checked_sub(d).expect(
      "overflow when subtracting duration from instant");
}

} // namespace velk::std::time

namespace velk::core::fmt {

// The text leaves out the amount; the Debug form or duration() gives it.
Result
Display<std::time::SystemTimeError>::fmt(const std::time::SystemTimeError &,
                                         Formatter &f) {
  return f.write_str("second time provided was later than self");
}

Result
Debug<std::time::SystemTimeError>::fmt(const std::time::SystemTimeError &e,
                                       Formatter &f) {
  return f.debug_tuple_field1_finish("SystemTimeError", e.duration());
}

// Shared by both clocks, which differ only in the name printed. The nanoseconds are held in a
// wrapper type, so as_inner() unwraps them to print as a plain number.
static Result debug_timespec(Str name, const std::sys::pal::time::Timespec &t,
                             Formatter &f) {
  return f.debug_struct_field2_finish(name, "tv_sec", t.tv_sec, "tv_nsec",
                                      t.tv_nsec.as_inner());
}

Result Debug<std::time::Instant>::fmt(const std::time::Instant &t,
                                      Formatter &f) {
  return debug_timespec("Instant", t.as_inner().t, f);
}

Result Debug<std::time::SystemTime>::fmt(const std::time::SystemTime &t,
                                         Formatter &f) {
  return debug_timespec("SystemTime", t.as_inner().t, f);
}

} // namespace velk::core::fmt
