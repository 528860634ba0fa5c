// One pass over the literal: eight digits at a time where the text allows,
// then byte by byte; a second, bounded pass only when there are more than
// 19 significant digits.
#include "core/src/num/dec2flt/number.h"

#include "core/src/macros/attributes.h"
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

constexpr u64 POW10_BELOW_8[8] = {1,      10,      100,       1000,
                                  10'000, 100'000, 1'000'000, 10'000'000};

constexpr bool is_digit(u8 c) { return static_cast<u8>(c - '0') < 10; }

// Accumulates the digits from p on, up to `end`, into `mantissa` (wrapping:
// a value beyond 19 digits is recomputed later) and returns the position
// after them.
[[gnu::always_inline]] inline const u8 *parse_digits(const u8 *p, const u8 *end,
                                                     u64 &mantissa) {
  while (end - p >= 8) {
    u64 v = read_u64_le(p);
    if (!is_8digits(v)) {
      // The run ends within this word: take its digits at once.
      u32 count = leading_digits(v);
      if (count == 0)
        return p;
      mantissa =
          mantissa * POW10_BELOW_8[count] + parse_digits_of_word(v, count);
      return p + count;
    }
    mantissa = mantissa * 100'000'000 + parse_8digits(v);
    p += 8;
  }
  while (p != end && is_digit(*p)) {
    mantissa = mantissa * 10 + static_cast<u64>(*p - '0');
    ++p;
  }
  return p;
}

// Accumulates digits while the mantissa has fewer than 19 digits.
const u8 *parse_19digits(const u8 *p, const u8 *end, u64 &mantissa) {
  while (p != end && is_digit(*p) && mantissa < MIN_19DIGIT_INT) {
    mantissa = mantissa * 10 + static_cast<u64>(*p - '0');
    ++p;
  }
  return p;
}

} // namespace

Option<Number> parse_number(Slice<const u8> s) {
  const u8 *start = s.as_ptr();
  const u8 *end = start + s.len();
  u64 mantissa = 0;
  const u8 *p = parse_digits(start, end, mantissa);
  const u8 *int_end = p;
  i64 n_digits = p - start;
  i64 exponent = 0;
  if (p != end && *p == '.') {
    const u8 *before = ++p;
    p = parse_digits(p, end, mantissa);
    i64 n_after = p - before;
    n_digits += n_after;
    exponent = -n_after;
  }
  if (n_digits == 0)
    return None;

  i64 exp_number = 0;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
      negative = *p == '-';
      ++p;
    }
    if (p == end || !is_digit(*p))
      return None;
    const i64 saturation = EXPONENT_SATURATION + static_cast<i64>(end - start);
    for (; p != end && is_digit(*p); ++p) {
      if (exp_number < saturation)
        exp_number = 10 * exp_number + (*p - '0');
    }
    if (negative)
      exp_number = -exp_number;
    exponent += exp_number;
  }
  if (p != end)
    return None;

  if (VELK_LIKELY(n_digits <= 19))
    return Some(Number{exponent, mantissa, false});

  // More than 19 digits, leading zeros included: count the significant
  // ones.
  n_digits -= 19;
  for (const u8 *q = start; q != end && (*q == '0' || *q == '.'); ++q)
    n_digits -= *q == '0';
  if (n_digits <= 0)
    return Some(Number{exponent, mantissa, false});

  // Keep the first 19 significant digits and scale for the rest.
  mantissa = 0;
  const u8 *q = parse_19digits(start, end, mantissa);
  i64 exp19;
  if (mantissa >= MIN_19DIGIT_INT) {
    exp19 = int_end - q;
  } else {
    // The integral digits ran out first: continue after the point.
    const u8 *before = q + 1;
    q = parse_19digits(before, end, mantissa);
    exp19 = -(q - before);
  }
  return Some(Number{exp19 + exp_number, mantissa, true});
}

} // namespace velk::core::num::dec2flt
