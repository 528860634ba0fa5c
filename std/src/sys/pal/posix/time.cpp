// Clock readings through clock_gettime and the exact arithmetic on them.
#include "std/src/sys/pal/posix/time.h"

#include <time.h>

#include "core/src/cxx/utility.h"
#include "std/src/io/error/const_errors.h"
#include "std/src/sys/syscall/posix/time.h"

namespace velk::std::sys::pal::posix::time {

using core::time::NANOS_PER_SEC;

// Reads clocks through clock_gettime and does overflow-checked arithmetic on the readings. A raw
// reading goes from read_clock through Timespec::new_, which rejects a bad fraction, so the
// arithmetic works on fractions below one second and needs at most one carry or borrow. Instant
// and SystemTime read different clocks and wrap the Timespec operations; for a reversed difference
// Instant gives None, while SystemTime hands back its size.
static_assert(CLOCK_ID_REALTIME == CLOCK_REALTIME);
static_assert(CLOCK_ID_MONOTONIC == CLOCK_MONOTONIC);
static_assert(sizeof(::timespec{}.tv_sec) == sizeof(i64) &&
              sizeof(::timespec{}.tv_nsec) == sizeof(i64));

static io::Result<Timespec> read_clock(ClockId clock) {
  ::timespec ts;
  VELK_TRY(syscall::posix::clock_gettime(clock, &ts));
  return Timespec::new_(ts.tv_sec, ts.tv_nsec);
}

Timespec Timespec::now(ClockId clock) { return read_clock(clock).unwrap(); }

io::Result<Timespec> Timespec::new_(i64 secs, i64 nsec) {
  // One unsigned comparison rejects negative fractions as well.
  if (static_cast<u64>(nsec) >= NANOS_PER_SEC)
    return Err(io::Error::from_static_message(
        io::error::const_errors::INVALID_TIMESTAMP));
  return Ok(Timespec(secs, Nanoseconds::new_unchecked(static_cast<u32>(nsec))));
}

Result<Duration, Duration> Timespec::sub_timespec(const Timespec &other) const {
  // With the operands swapped this test is false, so the recursion is one level deep and returns
  // Ok, which take_value relies on.
  if (*this < other)
    return Err(other.sub_timespec(*this).take_value());
  // The true difference lies in 0 ..= 2^64 - 1, so the seconds taken modulo
  // 2^64 are exact even for the extreme pair (i64 max minus i64 min).
  u64 secs = static_cast<u64>(tv_sec) - static_cast<u64>(other.tv_sec);
  u32 nsec = tv_nsec.as_inner();
  u32 other_nsec = other.tv_nsec.as_inner();
  // Borrows a second: (5, 200) minus (3, 700) starts with secs 2, then gives secs 1 and nsec 1 000
  // 000 200 - 700 = 999 999 500. secs cannot wrap below 0, because a self that is not earlier but
  // has the smaller fraction has more whole seconds.
  if (nsec < other_nsec) {
    secs -= 1;
    nsec += NANOS_PER_SEC;
  }
  return Ok(Duration(secs, nsec - other_nsec));
}

Option<Timespec> Timespec::checked_add_duration(const Duration &d) const {
  // The builtin checks the exact signed + unsigned sum against i64.
  i64 secs;
  if (__builtin_add_overflow(tv_sec, d.as_secs(), &secs))
    return None;
  // At most 1 999 999 998, which fits in u32 and needs a single carry.
  u32 nsec = tv_nsec.as_inner() + d.subsec_nanos();
  if (nsec >= NANOS_PER_SEC) {
    nsec -= NANOS_PER_SEC;
    if (__builtin_add_overflow(secs, i64{1}, &secs))
      return None;
  }
  return Some(Timespec(secs, Nanoseconds::new_unchecked(nsec)));
}

Option<Timespec> Timespec::checked_sub_duration(const Duration &d) const {
  i64 secs;
  // An overflow here is final, as the borrow below only lowers the seconds further.
  if (__builtin_sub_overflow(tv_sec, d.as_secs(), &secs))
    return None;
  i32 nsec =
      static_cast<i32>(tv_nsec.as_inner()) - static_cast<i32>(d.subsec_nanos());
  // The difference is signed so that a borrow shows as a negative value: (0, 0) minus half a
  // second gives -500 000 000, which becomes (-1, 500 000 000).
  if (nsec < 0) {
    nsec += static_cast<i32>(NANOS_PER_SEC);
    if (__builtin_sub_overflow(secs, i64{1}, &secs))
      return None;
  }
  return Some(
      Timespec(secs, Nanoseconds::new_unchecked(static_cast<u32>(nsec))));
}

::timespec Timespec::as_timespec() const {
  ::timespec ts;
  ts.tv_sec = tv_sec;
  ts.tv_nsec = tv_nsec.as_inner();
  return ts;
}

Instant Instant::now() { return Instant{Timespec::now(CLOCK_ID_MONOTONIC)}; }

Option<Duration> Instant::checked_sub_instant(const Instant &earlier) const {
  Result<Duration, Duration> r = t.sub_timespec(earlier.t);
  if (r.is_err())
    return None;
  return Some(cxx::move(r).take_value());
}

Option<Instant> Instant::checked_add_duration(const Duration &d) const {
  Option<Timespec> moved = t.checked_add_duration(d);
  if (moved.is_none())
    return None;
  return Some(Instant{*moved});
}

Option<Instant> Instant::checked_sub_duration(const Duration &d) const {
  Option<Timespec> moved = t.checked_sub_duration(d);
  if (moved.is_none())
    return None;
  return Some(Instant{*moved});
}

// The wall clock can be set back between two readings, so a later call may return an earlier time.
SystemTime SystemTime::now() {
  return SystemTime{Timespec::now(CLOCK_ID_REALTIME)};
}

Result<Duration, Duration> SystemTime::sub_time(const SystemTime &other) const {
  return t.sub_timespec(other.t);
}

Option<SystemTime> SystemTime::checked_add_duration(const Duration &d) const {
  Option<Timespec> moved = t.checked_add_duration(d);
  if (moved.is_none())
    return None;
  return Some(SystemTime{*moved});
}

Option<SystemTime> SystemTime::checked_sub_duration(const Duration &d) const {
  Option<Timespec> moved = t.checked_sub_duration(d);
  if (moved.is_none())
    return None;
  return Some(SystemTime{*moved});
}

} // namespace velk::std::sys::pal::posix::time
