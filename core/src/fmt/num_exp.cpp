// The exponent forms of integers ("1.2e3").
#include "core/src/cxx/bit.h"
#include "core/src/fmt/num.h"

#include "core/src/fmt/num_dec.h"

namespace velk::core::fmt::num {

// Rounds the decimal digits [0, keep) of a number half to even, given the
// digits [keep, len) that are dropped; returns true when a carry ran through
// every kept digit, which leaves "100...0" and one more power of ten.
//
// Working on the digit text instead of dividing by 10^(d - p) gives the same
// result (the dropped digits are the remainder, and m/2 is "500...0") and
// needs no 128-bit division.
static bool round_half_even(u8 *digits, usize keep, usize len) {
  u8 first_dropped = digits[keep];
  bool up;
  if (first_dropped != '5') {
    up = first_dropped > '5';
  } else {
    bool above_half = false;
    for (usize i = keep + 1; i < len; ++i)
      above_half |= digits[i] != '0';
    bool odd = ((digits[keep - 1] - '0') & 1) != 0;
    up = above_half || odd;
  }
  if (!up)
    return false;
  usize i = keep;
  while (i > 0 && digits[i - 1] == '9')
    digits[--i] = '0';
  if (i == 0) {
    digits[0] = '1';
    return true;
  }
  ++digits[i - 1];
  return false;
}

// `digits` holds the decimal text of the magnitude (len >= 1, no leading
// zeros) and may be rewritten by rounding.
static Result exp_from_digits(u8 *digits, usize len, bool is_nonnegative,
                              bool upper, Formatter &f) {
  usize exponent = len - 1;
  usize fraction = exponent;
  usize zeros = 0;
  Option<usize> precision = f.precision();
  if (precision.is_some()) {
    usize p = *precision;
    if (exponent <= p) {
      zeros = p - exponent;
    } else {
      fraction = p;
      if (round_half_even(digits, p + 1, len))
        ++exponent;
    }
  } else {
    while (fraction > 0 && digits[fraction] == '0')
      --fraction;
  }

  // The longest text: 39 digits, '.', the letter and a two-digit exponent.
  u8 mantissa[imp::U128_DEC_DIGITS + 4];
  usize mantissa_len = 0;
  mantissa[mantissa_len++] = digits[0];
  if (fraction > 0 || zeros > 0) {
    mantissa[mantissa_len++] = '.';
    __builtin_memcpy(mantissa + mantissa_len, digits + 1, fraction);
    mantissa_len += fraction;
  }
  u8 exp_text[3];
  usize exp_len = 0;
  exp_text[exp_len++] = upper ? 'E' : 'e';
  // The exponent is at most 38.
  if (exponent >= 10)
    exp_text[exp_len++] = static_cast<u8>('0' + exponent / 10);
  exp_text[exp_len++] = static_cast<u8>('0' + exponent % 10);

  if (zeros == 0) {
    __builtin_memcpy(mantissa + mantissa_len, exp_text, exp_len);
    return f.pad_integral(
        is_nonnegative, Str(),
        Str(cxx::bit_cast<const char *>(&mantissa[0]), mantissa_len + exp_len));
  }

  const FormatPart parts[] = {
      FormatPart::bytes(Slice<const u8>(mantissa, mantissa_len)),
      FormatPart::zero(zeros),
      FormatPart::bytes(Slice<const u8>(exp_text, exp_len)),
  };
  Str sign = !is_nonnegative ? Str("-") : f.sign_plus() ? Str("+") : Str();
  return f.pad_formatted_parts(
      FormattedParts{sign, Slice<const FormatPart>(parts)});
}

template <class U>
static Result exp_dec(U magnitude, bool is_nonnegative, bool upper,
                      Formatter &f) {
  u8 buf[imp::U128_DEC_DIGITS];
  u8 *end = buf + sizeof(buf);
  u8 *start = imp::write_dec(magnitude, end);
  return exp_from_digits(start, static_cast<usize>(end - start), is_nonnegative,
                         upper, f);
}

Result imp::exp_u64(u64 magnitude, bool is_nonnegative, bool upper,
                    Formatter &f) {
  return exp_dec(magnitude, is_nonnegative, upper, f);
}

Result exp_u128(u128 magnitude, bool is_nonnegative, bool upper, Formatter &f) {
  return exp_dec(magnitude, is_nonnegative, upper, f);
}

} // namespace velk::core::fmt::num
