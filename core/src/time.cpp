// Duration's out-of-line parts: the float-second conversions and the
// constructor's overflow panic.
#include "core/src/time.h"

#include "core/src/cxx/bit.h"
#include "core/src/cxx/utility.h"
#include "core/src/fmt/formatter.h"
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
  return cxx::move(r).take_value();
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

namespace velk::core::fmt {

using time::Duration;

static constexpr usize FRACTION_DIGITS = 9;
static constexpr usize U64_DIGITS = 20;
// What an integer part of 2^64 - 1 becomes when rounding carries into it.
static constexpr Str U64_CARRY_LITERAL = "18446744073709551616";

namespace {
// One unit's share of a duration, ready for fmt_decimal.
struct DecimalParts {
  u64 integer;
  u32 fraction;
  // The weight of the first fraction digit.
  u32 divisor;
  Str suffix;
  // The suffix in characters; the micro sign is two bytes but one character.
  usize suffix_chars;
};
} // namespace

static DecimalParts choose_unit(const Duration &d) {
  u32 n = d.subsec_nanos();
  if (d.as_secs() > 0)
    return DecimalParts{d.as_secs(), n, 100'000'000, "s", 1};
  if (n >= time::NANOS_PER_MILLI)
    return DecimalParts{n / time::NANOS_PER_MILLI, n % time::NANOS_PER_MILLI,
                        100'000, "ms", 2};
  if (n >= time::NANOS_PER_MICRO)
    return DecimalParts{n / time::NANOS_PER_MICRO, n % time::NANOS_PER_MICRO,
                        100, "\xC2\xB5s", 2};
  return DecimalParts{n, 0, 1, "ns", 2};
}

static usize decimal_digits(u64 v) {
  usize n = 1;
  while (v >= 10) {
    v /= 10;
    ++n;
  }
  return n;
}

static Str render_u64(u64 v, char (&buf)[U64_DIGITS]) {
  usize i = U64_DIGITS;
  do {
    buf[--i] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return Str(buf + i, U64_DIGITS - i);
}

static Result write_zeros(Formatter &f, usize count) {
  static constexpr Str ZEROS = "0000000000000000";
  while (count > 0) {
    usize n = count < ZEROS.len() ? count : ZEROS.len();
    VELK_TRY(f.write_str(ZEROS.substr_unchecked(0, n)));
    count -= n;
  }
  return Ok();
}

static Result write_fill(Formatter &f, usize count) {
  Char fill = f.fill();
  for (usize i = 0; i < count; ++i)
    VELK_TRY(f.write_char(fill));
  return Ok();
}

// Digits are produced most significant first and stop as soon as the
// fraction is exhausted, so no trailing zero is ever generated; a precision
// only cuts the loop short (rounding what is left) or pads with zeros.
static Result fmt_decimal(Formatter &f, DecimalParts p, Str prefix) {
  char digits[FRACTION_DIGITS];
  for (char &c : digits)
    c = '0';
  Option<usize> precision = f.precision();
  usize end = FRACTION_DIGITS;
  if (precision.is_some() && *precision < FRACTION_DIGITS)
    end = *precision;

  u64 integer = p.integer;
  u32 fraction = p.fraction;
  u32 divisor = p.divisor;
  usize pos = 0;
  while (fraction > 0 && pos < end) {
    digits[pos] = static_cast<char>('0' + fraction / divisor);
    fraction %= divisor;
    divisor /= 10;
    ++pos;
  }

  // Round half up. Only a precision can leave a fraction behind; then the
  // divisor is the weight of the first digit not shown.
  bool integer_overflow = false;
  if (fraction > 0 && fraction >= divisor * 5) {
    bool carry = true;
    for (usize i = pos; carry && i > 0; --i) {
      if (digits[i - 1] < '9') {
        ++digits[i - 1];
        carry = false;
      } else {
        digits[i - 1] = '0';
      }
    }
    if (carry) {
      if (integer == ~u64{0})
        integer_overflow = true;
      else
        ++integer;
    }
  }

  usize shown =
      precision.is_some()
          ? (*precision < FRACTION_DIGITS ? *precision : FRACTION_DIGITS)
          : pos;
  usize fraction_width = precision.is_some() ? *precision : pos;

  usize padding = 0;
  if (f.width().is_some()) {
    usize length =
        prefix.len() +
        (integer_overflow ? U64_CARRY_LITERAL.len() : decimal_digits(integer)) +
        (shown > 0 ? 1 + fraction_width : 0) + p.suffix_chars;
    if (length < *f.width())
      padding = *f.width() - length;
  }
  // Left alignment is the default: everything after the text.
  usize pad_before = 0;
  Option<Alignment> align = f.align();
  if (align.is_some() && *align == Alignment::Right)
    pad_before = padding;
  if (align.is_some() && *align == Alignment::Center)
    pad_before = padding / 2;
  VELK_TRY(write_fill(f, pad_before));

  VELK_TRY(f.write_str(prefix));
  if (integer_overflow) {
    VELK_TRY(f.write_str(U64_CARRY_LITERAL));
  } else {
    char buf[U64_DIGITS];
    VELK_TRY(f.write_str(render_u64(integer, buf)));
  }
  if (shown > 0) {
    VELK_TRY(f.write_str("."));
    VELK_TRY(f.write_str(Str(digits, shown)));
    VELK_TRY(write_zeros(f, fraction_width - shown));
  }
  VELK_TRY(f.write_str(p.suffix));
  return write_fill(f, padding - pad_before);
}

Result Debug<Duration>::fmt(const Duration &d, Formatter &f) {
  return fmt_decimal(f, choose_unit(d), f.sign_plus() ? Str("+") : Str(""));
}

Result
Display<time::TryFromFloatSecsError>::fmt(const time::TryFromFloatSecsError &e,
                                          Formatter &f) {
  return f.write_str(e.description());
}

} // namespace velk::core::fmt
