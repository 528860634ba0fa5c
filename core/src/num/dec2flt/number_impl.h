// The body of the literal scanner, for the parser to take in line and keep
// the number in registers; number.cpp exports it as parse_number.
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/num/dec2flt/common.h"
#include "core/src/num/dec2flt/number.h"

namespace velk::core::num::dec2flt::number_impl {

// Exponent digits stop counting at 0x10000 plus the length of the text:
// beyond that no count of digits before or after the point can bring the
// power of ten back into any format's range. (A bound of 0x10000 alone
// would turn "1" and a million zeros with "e-1000000" into infinity.)
inline constexpr i64 EXPONENT_SATURATION = 0x10000;

[[nodiscard]] constexpr bool is_digit(u8 c) {
  return static_cast<u8>(c - '0') < 10;
}

// Accumulates the digits from p on, up to `end`, into `mantissa` (wrapping:
// a value beyond 19 digits is recomputed later) and returns the position
// after them. Whole words of eight digits first, then byte by byte: the
// rest of a run is short in the common literals (a leading digit, the tail
// of a fraction), where a byte loop costs less than assembling a partial
// word.
[[gnu::always_inline]] inline const u8 *parse_digits(const u8 *p, const u8 *end,
                                                     u64 &mantissa) {
  while (end - p >= 8) {
    u64 v = read_u64_le(p);
    if (!is_8digits(v))
      break;
    mantissa = mantissa * 100'000'000 + parse_8digits(v);
    p += 8;
  }
  while (p != end && is_digit(*p)) {
    mantissa = mantissa * 10 + static_cast<u64>(*p - '0');
    ++p;
  }
  return p;
}

// The number of a literal with more than 19 digits, leading zeros included
// (`int_end` ends the integral digits, `exp_number` is the explicit
// exponent): the first 19 significant digits and the exponent that scales
// them. Out of line: long literals are rare.
[[nodiscard]] Number truncate_to_19_digits(const u8 *start, const u8 *end,
                                           const u8 *int_end, i64 n_digits,
                                           u64 mantissa, i64 exponent,
                                           i64 exp_number);

// parse_number, with the number stored in `out` on success.
[[gnu::always_inline]] inline bool parse(Slice<const u8> s, Number &out) {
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
    return false;

  i64 exp_number = 0;
  if (p != end && (*p | 0x20) == 'e') {
    ++p;
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
      negative = *p == '-';
      ++p;
    }
    if (p == end || !is_digit(*p))
      return false;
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
    return false;

  if (VELK_LIKELY(n_digits <= 19)) {
    out = Number{exponent, mantissa, false};
    return true;
  }
  out = truncate_to_19_digits(start, end, int_end, n_digits, mantissa, exponent,
                              exp_number);
  return true;
}

} // namespace velk::core::num::dec2flt::number_impl
