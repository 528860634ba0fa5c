// One pass over the literal: eight digits at a time where the text allows,
// then byte by byte; a second, bounded pass only when there are more than
// 19 significant digits.
#include "core/src/num/dec2flt/number.h"

#include "core/src/num/dec2flt/common.h"

namespace velk::core::num::dec2flt {

namespace {

// 10^18: a mantissa at or above it has its 19 digits.
constexpr u64 MIN_19DIGIT_INT = 1'000'000'000'000'000'000;
// Exponent digits stop counting at 0x10000 plus the length of the text:
// beyond that no count of digits before or after the point can bring the
// power of ten back into any format's range. (A bound of 0x10000 alone
// would turn "1" and a million zeros with "e-1000000" into infinity.)
constexpr i64 EXPONENT_SATURATION = 0x10000;

constexpr bool is_digit(u8 c) { return static_cast<u8>(c - '0') < 10; }

// Accumulates the digits from s[i] on into `mantissa` (wrapping: a value
// beyond 19 digits is recomputed later) and returns the index after them.
usize parse_digits(Slice<const u8> s, usize i, u64 &mantissa) {
  usize n = s.len();
  while (n - i >= 8) {
    u64 v = read_u64_le(s.as_ptr() + i);
    if (!is_8digits(v))
      break;
    mantissa = mantissa * 100'000'000 + parse_8digits(v);
    i += 8;
  }
  while (i < n && is_digit(s[i])) {
    mantissa = mantissa * 10 + static_cast<u64>(s[i] - '0');
    ++i;
  }
  return i;
}

// Accumulates digits while the mantissa has fewer than 19 digits.
usize parse_19digits(Slice<const u8> s, usize i, u64 &mantissa) {
  while (i < s.len() && is_digit(s[i]) && mantissa < MIN_19DIGIT_INT) {
    mantissa = mantissa * 10 + static_cast<u64>(s[i] - '0');
    ++i;
  }
  return i;
}

} // namespace

Option<Number> parse_number(Slice<const u8> s) {
  usize n = s.len();
  u64 mantissa = 0;
  usize i = parse_digits(s, 0, mantissa);
  usize int_end = i;
  i64 n_digits = static_cast<i64>(i);
  i64 exponent = 0;
  if (i < n && s[i] == '.') {
    usize before = ++i;
    i = parse_digits(s, i, mantissa);
    i64 n_after = static_cast<i64>(i - before);
    n_digits += n_after;
    exponent = -n_after;
  }
  if (n_digits == 0)
    return None;

  i64 exp_number = 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < n && (s[i] == '-' || s[i] == '+')) {
      negative = s[i] == '-';
      ++i;
    }
    if (i == n || !is_digit(s[i]))
      return None;
    const i64 saturation = EXPONENT_SATURATION + static_cast<i64>(n);
    for (; i < n && is_digit(s[i]); ++i) {
      if (exp_number < saturation)
        exp_number = 10 * exp_number + (s[i] - '0');
    }
    if (negative)
      exp_number = -exp_number;
    exponent += exp_number;
  }
  if (i != n)
    return None;

  if (n_digits <= 19)
    return Some(Number{exponent, mantissa, false});

  // More than 19 digits, leading zeros included: count the significant
  // ones.
  n_digits -= 19;
  for (usize p = 0; p < n && (s[p] == '0' || s[p] == '.'); ++p)
    n_digits -= s[p] == '0';
  if (n_digits <= 0)
    return Some(Number{exponent, mantissa, false});

  // Keep the first 19 significant digits and scale for the rest.
  mantissa = 0;
  usize p = parse_19digits(s, 0, mantissa);
  i64 exp19;
  if (mantissa >= MIN_19DIGIT_INT) {
    exp19 = static_cast<i64>(int_end - p);
  } else {
    // The integral digits ran out first: continue after the point.
    usize before = p + 1;
    p = parse_19digits(s, before, mantissa);
    exp19 = -static_cast<i64>(p - before);
  }
  return Some(Number{exp19 + exp_number, mantissa, true});
}

} // namespace velk::core::num::dec2flt
