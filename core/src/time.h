// `Duration`, a span of time in whole seconds and nanoseconds, with its
// checked, saturating and panicking arithmetic and its conversions to and
// from floating-point seconds.
//
//   Duration timeout = Duration::from_millis(1500);  // 1 s + 500 000 000 ns
//   timeout.as_secs();                               // 1
//   timeout.subsec_millis();                         // 500
//   Option<Duration> left = timeout.checked_sub(Duration::from_secs(2));
//   left.is_none();                                  // true: below zero
//   Duration::try_from_secs_f64(-1.0).is_err();      // true: negative
//
// Every value keeps its nanoseconds below one second; constructors carry the
// excess into the seconds. Order and equality compare (seconds, nanoseconds).
#pragma once

#include "core/src/cxx/compare.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/fmt/rt.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/panic/location.h"
#include "core/src/panicking.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/str/str.h"

namespace velk::core::time {

inline constexpr u32 NANOS_PER_SEC = 1'000'000'000;
inline constexpr u32 NANOS_PER_MILLI = 1'000'000;
inline constexpr u32 NANOS_PER_MICRO = 1'000;
inline constexpr u64 MILLIS_PER_SEC = 1'000;
inline constexpr u64 MICROS_PER_SEC = 1'000'000;

// A nanosecond count below one second: 0 ..= 999 999 999.
class Nanoseconds {
public:
  constexpr Nanoseconds() : value(0) {}

  // `v` as a nanosecond count, or None when v >= NANOS_PER_SEC.
  [[nodiscard]] static constexpr Option<Nanoseconds> from_u32(u32 v) {
    if (v >= NANOS_PER_SEC)
      return None;
    return Some(Nanoseconds(v));
  }
  // `v` as a nanosecond count; the caller guarantees v < NANOS_PER_SEC.
  [[nodiscard]] static constexpr Nanoseconds new_unchecked(u32 v) {
    return Nanoseconds(v);
  }

  [[nodiscard]] constexpr u32 as_inner() const { return value; }

  friend constexpr bool operator==(const Nanoseconds &,
                                   const Nanoseconds &) = default;
  friend constexpr auto operator<=>(const Nanoseconds &,
                                    const Nanoseconds &) = default;

private:
  explicit constexpr Nanoseconds(u32 v) : value(v) {}

  u32 value;
};

// Why a floating-point number of seconds is not a `Duration`.
enum class TryFromFloatSecsErrorKind : u8 {
  // The value was below zero.
  Negative = 0,
  // The value was infinite, NaN, or 2^64 seconds or more.
  OverflowOrNan = 1,
};

// The error of `Duration::try_from_secs_f64` and `try_from_secs_f32`.
struct TryFromFloatSecsError {
  TryFromFloatSecsErrorKind kind;

  // "cannot convert float seconds to Duration: value is negative" or
  // "cannot convert float seconds to Duration: value is either too big or
  // NaN"; also the text of its Display form.
  [[nodiscard]] constexpr Str description() const {
    return kind == TryFromFloatSecsErrorKind::Negative
               ? Str("cannot convert float seconds to Duration: value is "
                     "negative")
               : Str("cannot convert float seconds to Duration: value is "
                     "either too big or NaN");
  }

  friend constexpr bool operator==(const TryFromFloatSecsError &,
                                   const TryFromFloatSecsError &) = default;
};
static_assert(sizeof(TryFromFloatSecsError) == 1);

namespace detail {
[[noreturn]] VELK_EXPORT void duration_new_overflow(const panic::Location &loc);
} // namespace detail

class Duration {
public:
  static const Duration ZERO;
  // 2^64 - 1 seconds and 999 999 999 nanoseconds.
  static const Duration MAX;
  static const Duration SECOND;
  static const Duration MILLISECOND;
  static const Duration MICROSECOND;
  static const Duration NANOSECOND;

  constexpr Duration() : secs(0), nanos() {}

  // `whole_secs` seconds plus `subsec_nanos` nanoseconds; nanoseconds of a
  // second or more carry into the seconds. Panics with "overflow in
  // Duration::new" when the carry overflows the seconds.
  constexpr Duration(u64 whole_secs, u32 subsec_nanos,
                     const panic::Location &loc = panic::Location::caller())
      : secs(whole_secs), nanos() {
    if (subsec_nanos < NANOS_PER_SEC) {
      nanos = Nanoseconds::new_unchecked(subsec_nanos);
      return;
    }
    if (__builtin_add_overflow(secs, u64{subsec_nanos / NANOS_PER_SEC}, &secs))
      detail::duration_new_overflow(loc);
    nanos = Nanoseconds::new_unchecked(subsec_nanos % NANOS_PER_SEC);
  }

  [[nodiscard]] static constexpr Duration from_secs(u64 s) {
    return Duration(s, Nanoseconds());
  }
  [[nodiscard]] static constexpr Duration from_millis(u64 ms) {
    return Duration(ms / MILLIS_PER_SEC,
                    Nanoseconds::new_unchecked(static_cast<u32>(
                        ms % MILLIS_PER_SEC * NANOS_PER_MILLI)));
  }
  [[nodiscard]] static constexpr Duration from_micros(u64 us) {
    return Duration(us / MICROS_PER_SEC,
                    Nanoseconds::new_unchecked(static_cast<u32>(
                        us % MICROS_PER_SEC * NANOS_PER_MICRO)));
  }
  [[nodiscard]] static constexpr Duration from_nanos(u64 ns) {
    return Duration(
        ns / NANOS_PER_SEC,
        Nanoseconds::new_unchecked(static_cast<u32>(ns % NANOS_PER_SEC)));
  }

  [[nodiscard]] constexpr bool is_zero() const {
    return secs == 0 && nanos.as_inner() == 0;
  }
  // The whole seconds.
  [[nodiscard]] constexpr u64 as_secs() const { return secs; }
  // The fraction of a second, in whole milli-, micro- or nanoseconds.
  [[nodiscard]] constexpr u32 subsec_millis() const {
    return nanos.as_inner() / NANOS_PER_MILLI;
  }
  [[nodiscard]] constexpr u32 subsec_micros() const {
    return nanos.as_inner() / NANOS_PER_MICRO;
  }
  [[nodiscard]] constexpr u32 subsec_nanos() const { return nanos.as_inner(); }
  // The whole duration in milli-, micro- or nanoseconds; never overflows.
  [[nodiscard]] constexpr u128 as_millis() const {
    return u128{secs} * MILLIS_PER_SEC + subsec_millis();
  }
  [[nodiscard]] constexpr u128 as_micros() const {
    return u128{secs} * MICROS_PER_SEC + subsec_micros();
  }
  [[nodiscard]] constexpr u128 as_nanos() const {
    return u128{secs} * NANOS_PER_SEC + nanos.as_inner();
  }

  // Sum, difference, product and quotient; None on overflow, below zero, or
  // for a zero divisor.
  [[nodiscard]] constexpr Option<Duration> checked_add(Duration rhs) const {
    u64 s;
    if (__builtin_add_overflow(secs, rhs.secs, &s))
      return None;
    u32 n = nanos.as_inner() + rhs.nanos.as_inner();
    if (n >= NANOS_PER_SEC) {
      n -= NANOS_PER_SEC;
      if (__builtin_add_overflow(s, u64{1}, &s))
        return None;
    }
    return Some(Duration(s, Nanoseconds::new_unchecked(n)));
  }
  [[nodiscard]] constexpr Option<Duration> checked_sub(Duration rhs) const {
    if (*this < rhs)
      return None;
    u64 s = secs - rhs.secs;
    u32 n = nanos.as_inner();
    if (n < rhs.nanos.as_inner()) {
      n += NANOS_PER_SEC;
      s -= 1;
    }
    return Some(
        Duration(s, Nanoseconds::new_unchecked(n - rhs.nanos.as_inner())));
  }
  [[nodiscard]] constexpr Option<Duration> checked_mul(u32 rhs) const {
    u64 total_nanos = u64{nanos.as_inner()} * rhs;
    u64 s;
    if (__builtin_mul_overflow(secs, u64{rhs}, &s))
      return None;
    if (__builtin_add_overflow(s, total_nanos / NANOS_PER_SEC, &s))
      return None;
    return Some(Duration(s, Nanoseconds::new_unchecked(static_cast<u32>(
                                total_nanos % NANOS_PER_SEC))));
  }
  // Rounds toward zero to whole nanoseconds.
  [[nodiscard]] constexpr Option<Duration> checked_div(u32 rhs) const {
    if (rhs == 0)
      return None;
    u64 s = secs / rhs;
    // The remainder seconds are below rhs < 2^32, so in nanoseconds with the
    // fraction added they stay below 2^62 and the quotient below 1 s.
    u64 rest = (secs % rhs) * NANOS_PER_SEC + nanos.as_inner();
    return Some(
        Duration(s, Nanoseconds::new_unchecked(static_cast<u32>(rest / rhs))));
  }

  // Sum, difference and product clamped to [ZERO, MAX].
  [[nodiscard]] constexpr Duration saturating_add(Duration rhs) const {
    return checked_add(rhs).unwrap_or(max_value());
  }
  [[nodiscard]] constexpr Duration saturating_sub(Duration rhs) const {
    return checked_sub(rhs).unwrap_or(Duration());
  }
  [[nodiscard]] constexpr Duration saturating_mul(u32 rhs) const {
    return checked_mul(rhs).unwrap_or(max_value());
  }
  // The distance between the two durations.
  [[nodiscard]] constexpr Duration abs_diff(Duration other) const {
    return *this < other ? *other.checked_sub(*this) : *checked_sub(other);
  }

  // The duration in seconds, rounded to the nearest representable value.
  [[nodiscard]] VELK_EXPORT double as_secs_f64() const;
  [[nodiscard]] VELK_EXPORT float as_secs_f32() const;
  [[nodiscard]] VELK_EXPORT double as_millis_f64() const;
  [[nodiscard]] VELK_EXPORT float as_millis_f32() const;

  // The duration nearest to `secs` seconds (ties to an even nanosecond).
  // Negative values fail with kind Negative unless they round to zero (so
  // -0.0 and -1e-12 give ZERO); NaN, infinities and values that round to 2^64
  // seconds or more fail with kind OverflowOrNan.
  [[nodiscard]] VELK_EXPORT static Result<Duration, TryFromFloatSecsError>
  try_from_secs_f64(double secs);
  [[nodiscard]] VELK_EXPORT static Result<Duration, TryFromFloatSecsError>
  try_from_secs_f32(float secs);
  // As the try_ forms; panics with the error's description instead.
  [[nodiscard]] VELK_EXPORT static Duration
  from_secs_f64(double secs,
                const panic::Location &loc = panic::Location::caller());
  [[nodiscard]] VELK_EXPORT static Duration
  from_secs_f32(float secs,
                const panic::Location &loc = panic::Location::caller());

  // The duration scaled by a float factor, rounded as from_secs_f64; panics
  // like from_secs_f64 when the result is negative, NaN or too big.
  [[nodiscard]] VELK_EXPORT Duration mul_f64(
      double rhs, const panic::Location &loc = panic::Location::caller()) const;
  [[nodiscard]] VELK_EXPORT Duration mul_f32(
      float rhs, const panic::Location &loc = panic::Location::caller()) const;
  [[nodiscard]] VELK_EXPORT Duration div_f64(
      double rhs, const panic::Location &loc = panic::Location::caller()) const;
  [[nodiscard]] VELK_EXPORT Duration div_f32(
      float rhs, const panic::Location &loc = panic::Location::caller()) const;
  // The ratio of two durations (infinite or NaN for a zero divisor).
  [[nodiscard]] VELK_EXPORT double div_duration_f64(Duration rhs) const;
  [[nodiscard]] VELK_EXPORT float div_duration_f32(Duration rhs) const;

  friend constexpr bool operator==(const Duration &,
                                   const Duration &) = default;
  friend constexpr auto operator<=>(const Duration &,
                                    const Duration &) = default;

  // Panicking arithmetic: "overflow when adding durations", "overflow when
  // subtracting durations" (also below zero), "overflow when multiplying
  // duration by scalar", "divide by zero error when dividing duration by
  // scalar".
  friend constexpr Duration operator+(Duration a, Duration b) {
    Option<Duration> r = a.checked_add(b);
    if (r.is_none())
      panicking::panic("overflow when adding durations");
    return *r;
  }
  friend constexpr Duration operator-(Duration a, Duration b) {
    Option<Duration> r = a.checked_sub(b);
    if (r.is_none())
      panicking::panic("overflow when subtracting durations");
    return *r;
  }
  friend constexpr Duration operator*(Duration a, u32 b) {
    Option<Duration> r = a.checked_mul(b);
    if (r.is_none())
      panicking::panic("overflow when multiplying duration by scalar");
    return *r;
  }
  friend constexpr Duration operator*(u32 a, Duration b) { return b * a; }
  friend constexpr Duration operator/(Duration a, u32 b) {
    Option<Duration> r = a.checked_div(b);
    if (r.is_none())
      panicking::panic("divide by zero error when dividing duration by scalar");
    return *r;
  }
  constexpr Duration &operator+=(Duration rhs) { return *this = *this + rhs; }
  constexpr Duration &operator-=(Duration rhs) { return *this = *this - rhs; }
  constexpr Duration &operator*=(u32 rhs) { return *this = *this * rhs; }
  constexpr Duration &operator/=(u32 rhs) { return *this = *this / rhs; }

private:
  constexpr Duration(u64 whole_secs, Nanoseconds subsec)
      : secs(whole_secs), nanos(subsec) {}
  // MAX, usable before the constants are defined.
  static constexpr Duration max_value() {
    return Duration(~u64{0}, Nanoseconds::new_unchecked(NANOS_PER_SEC - 1));
  }

  u64 secs;
  Nanoseconds nanos;
};

inline constexpr Duration Duration::ZERO{};
inline constexpr Duration Duration::MAX = Duration::max_value();
inline constexpr Duration Duration::SECOND{1, Nanoseconds()};
inline constexpr Duration Duration::MILLISECOND{
    0, Nanoseconds::new_unchecked(NANOS_PER_MILLI)};
inline constexpr Duration Duration::MICROSECOND{
    0, Nanoseconds::new_unchecked(NANOS_PER_MICRO)};
inline constexpr Duration Duration::NANOSECOND{0,
                                               Nanoseconds::new_unchecked(1)};

static_assert(sizeof(Duration) == 16);
static_assert(cxx::is_trivially_copyable_v<Duration>);

} // namespace velk::core::time

namespace velk::core::fmt {

// A decimal number with a unit: "1.5s", "10ms", "1.000001µs", "5ns", "0ns".
// Trailing zeros are dropped; a precision fixes the fraction digits (at most
// nine significant, then zeros) and rounds half up, carrying into the
// integer part. Honours the plus flag, width, fill and alignment (left when
// unspecified); the width counts characters, so "µs" is two.
template <> struct Debug<time::Duration> {
  VELK_EXPORT static Result fmt(const time::Duration &d, Formatter &f);
};

// The error's description.
template <> struct Display<time::TryFromFloatSecsError> {
  VELK_EXPORT static Result fmt(const time::TryFromFloatSecsError &e,
                                Formatter &f);
};

} // namespace velk::core::fmt
