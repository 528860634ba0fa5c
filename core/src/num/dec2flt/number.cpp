// One pass over the literal: eight digits at a time where the text allows,
// then byte by byte; a second, bounded pass only when there are more than
// 19 significant digits.
#include "core/src/num/dec2flt/number.h"

#include "core/src/num/dec2flt/number_impl.h"

namespace velk::core::num::dec2flt {

namespace {

// 10^18: a mantissa at or above it has its 19 digits.
constexpr u64 MIN_19DIGIT_INT = 1'000'000'000'000'000'000;

// Accumulates digits while the mantissa has fewer than 19 digits.
const u8 *parse_19digits(const u8 *p, const u8 *end, u64 &mantissa) {
  while (p != end && number_impl::is_digit(*p) && mantissa < MIN_19DIGIT_INT) {
    mantissa = mantissa * 10 + static_cast<u64>(*p - '0');
    ++p;
  }
  return p;
}

} // namespace

Number number_impl::truncate_to_19_digits(const u8 *start, const u8 *end,
                                          const u8 *int_end, i64 n_digits,
                                          u64 mantissa, i64 exponent,
                                          i64 exp_number) {
  // Count the significant digits: leading zeros do not.
  n_digits -= 19;
  for (const u8 *q = start; q != end && (*q == '0' || *q == '.'); ++q)
    n_digits -= *q == '0';
  if (n_digits <= 0)
    return Number{exponent, mantissa, false};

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
  return Number{exp19 + exp_number, mantissa, true};
}

Option<Number> parse_number(Slice<const u8> s) {
  Number n;
  if (!number_impl::parse(s, n))
    return None;
  return Some(n);
}

} // namespace velk::core::num::dec2flt
