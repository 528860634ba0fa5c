// Duration's out-of-line parts: the float-second conversions and the
// constructor's overflow panic.
#include "core/src/time.h"

#include "core/src/panicking.h"

namespace velk::core::time {

namespace detail {
void duration_new_overflow(const panic::Location &loc) {
  panicking::panic("overflow in Duration::new", loc);
}
} // namespace detail

namespace {
struct SplitSecs {
  u64 secs;
  u32 nanos;
};
} // namespace

static constexpr int F64_MANTISSA_BITS = 52;
static constexpr int F64_EXPONENT_BIAS = 1075; // 1023 + the 52 fraction bits
static constexpr u64 F64_EXPONENT_MASK = 0x7FF;
// A value below 2^-31 s is under half a nanosecond and rounds to zero; every
// finite double below that has more than 84 fraction bits once written as
// m * 2^-shift with m < 2^53.
static constexpr int MAX_FRACTION_SHIFT = 84;

// The magnitude m * 2^-shift (m < 2^53, 0 < shift <= 84) rounded to whole
// nanoseconds, ties to even. The fraction times 10^9 stays below 2^83, so
// the arithmetic is exact in 128 bits.
static SplitSecs round_fraction(u64 m, int shift) {
  u64 whole = shift >= 64 ? 0 : m >> shift;
  u128 mask = (u128{1} << shift) - 1;
  u128 scaled = (u128{m} & mask) * NANOS_PER_SEC;
  u64 q = static_cast<u64>(scaled >> shift);
  u128 rest = scaled & mask;
  u128 half = u128{1} << (shift - 1);
  if (rest > half || (rest == half && (q & 1) != 0))
    ++q;
  // whole < 2^52 here, so carrying a rounded-up second cannot overflow.
  if (q == NANOS_PER_SEC)
    return SplitSecs{whole + 1, 0};
  return SplitSecs{whole, static_cast<u32>(q)};
}

Result<Duration, TryFromFloatSecsError>
Duration::try_from_secs_f64(double secs) {
  constexpr TryFromFloatSecsError NEGATIVE{TryFromFloatSecsErrorKind::Negative};
  constexpr TryFromFloatSecsError OVERFLOW_OR_NAN{
      TryFromFloatSecsErrorKind::OverflowOrNan};

  u64 bits = cxx::bit_cast<u64>(secs);
  bool negative = (bits >> 63) != 0;
  u64 biased = (bits >> F64_MANTISSA_BITS) & F64_EXPONENT_MASK;
  u64 m = bits & ((u64{1} << F64_MANTISSA_BITS) - 1);
  if (biased == F64_EXPONENT_MASK) {
    // Infinities and NaNs; a NaN's sign bit means nothing.
    if (m == 0 && negative)
      return Err(NEGATIVE);
    return Err(OVERFLOW_OR_NAN);
  }
  if (biased != 0)
    m |= u64{1} << F64_MANTISSA_BITS;
  int exponent = static_cast<int>(biased == 0 ? 1 : biased) - F64_EXPONENT_BIAS;

  SplitSecs split{0, 0};
  if (m == 0) {
    // Either zero: the result is ZERO.
  } else if (exponent >= 0) {
    // An integer number of seconds; it must fit in 64 bits.
    if (exponent > cxx::countl_zero(m)) {
      return Err(negative ? NEGATIVE : OVERFLOW_OR_NAN);
    }
    split = SplitSecs{m << exponent, 0};
  } else if (-exponent <= MAX_FRACTION_SHIFT) {
    split = round_fraction(m, -exponent);
  }
  if (negative && (split.secs != 0 || split.nanos != 0))
    return Err(NEGATIVE);
  return Ok(Duration(split.secs, Nanoseconds::new_unchecked(split.nanos)));
}

Result<Duration, TryFromFloatSecsError>
Duration::try_from_secs_f32(float secs) {
  // Widening is exact, so rounding the double rounds the float's own value.
  return try_from_secs_f64(static_cast<double>(secs));
}

Duration Duration::from_secs_f64(double secs, const panic::Location &loc) {
  Result<Duration, TryFromFloatSecsError> r = try_from_secs_f64(secs);
  if (r.is_err())
    panicking::panic(r.error_ref().description(), loc);
  return r.take_value();
}

Duration Duration::from_secs_f32(float secs, const panic::Location &loc) {
  return from_secs_f64(static_cast<double>(secs), loc);
}

double Duration::as_secs_f64() const {
  return static_cast<double>(secs) +
         static_cast<double>(nanos.as_inner()) / NANOS_PER_SEC;
}

float Duration::as_secs_f32() const {
  return static_cast<float>(secs) +
         static_cast<float>(nanos.as_inner()) / NANOS_PER_SEC;
}

double Duration::as_millis_f64() const {
  return static_cast<double>(secs) * MILLIS_PER_SEC +
         static_cast<double>(nanos.as_inner()) / NANOS_PER_MILLI;
}

float Duration::as_millis_f32() const {
  return static_cast<float>(secs) * MILLIS_PER_SEC +
         static_cast<float>(nanos.as_inner()) / NANOS_PER_MILLI;
}

Duration Duration::mul_f64(double rhs, const panic::Location &loc) const {
  return from_secs_f64(rhs * as_secs_f64(), loc);
}

Duration Duration::mul_f32(float rhs, const panic::Location &loc) const {
  return from_secs_f32(rhs * as_secs_f32(), loc);
}

Duration Duration::div_f64(double rhs, const panic::Location &loc) const {
  return from_secs_f64(as_secs_f64() / rhs, loc);
}

Duration Duration::div_f32(float rhs, const panic::Location &loc) const {
  return from_secs_f32(as_secs_f32() / rhs, loc);
}

// Both sides in nanoseconds, so that the fractions keep their weight when
// the seconds are large.
static double nanos_f64(u64 secs, u32 nanos) {
  return static_cast<double>(secs) * NANOS_PER_SEC + static_cast<double>(nanos);
}

double Duration::div_duration_f64(Duration rhs) const {
  return nanos_f64(secs, nanos.as_inner()) /
         nanos_f64(rhs.secs, rhs.nanos.as_inner());
}

float Duration::div_duration_f32(Duration rhs) const {
  float lhs_ns = static_cast<float>(secs) * NANOS_PER_SEC +
                 static_cast<float>(nanos.as_inner());
  float rhs_ns = static_cast<float>(rhs.secs) * NANOS_PER_SEC +
                 static_cast<float>(rhs.nanos.as_inner());
  return lhs_ns / rhs_ns;
}

} // namespace velk::core::time
