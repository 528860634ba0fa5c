// Decimal shifting in the manner of Nigel Tao's "simple decimal conversion":
// multiplying or dividing a digit string by a power of two one digit at a
// time, with the carry or remainder in a 64-bit word (shifts of at most 60
// bits keep 10 * 2^60 below 2^64).
#include "core/src/num/dec2flt/decimal_seq.h"

namespace velk::core::num::dec2flt {

namespace {

constexpr i64 EXPONENT_SATURATION = 0x10000;
// A decimal point beyond this is clamped: far outside every format, and
// small enough that no sum below overflows.
constexpr i64 DECIMAL_POINT_CLAMP = 1 << 20;

constexpr bool is_digit(u8 c) { return static_cast<u8>(c - '0') < 10; }

} // namespace

void DecimalSeq::try_add_digit(u8 digit) {
  if (num_digits < MAX_DIGITS)
    digits[num_digits] = digit;
  else if (digit != 0)
    truncated = true;
  ++num_digits;
}

void DecimalSeq::trim() {
  while (num_digits > 0 && digits[num_digits - 1] == 0)
    --num_digits;
}

u64 DecimalSeq::round() const {
  if (num_digits == 0 || decimal_point < 0)
    return 0;
  if (decimal_point >= static_cast<i32>(MAX_DIGITS_WITHOUT_OVERFLOW))
    return ~u64{0};
  usize dp = static_cast<usize>(decimal_point);
  u64 n = 0;
  for (usize i = 0; i < dp; ++i) {
    n *= 10;
    if (i < num_digits)
      n += digits[i];
  }
  bool round_up = false;
  if (dp < num_digits) {
    round_up = digits[dp] >= 5;
    if (digits[dp] == 5 && dp + 1 == num_digits)
      round_up = truncated || (dp != 0 && (digits[dp - 1] & 1) != 0);
  }
  return n + (round_up ? 1 : 0);
}

void DecimalSeq::left_shift(u32 shift) {
  if (num_digits == 0)
    return;
  // From the last digit up, the carry growing at the front: the result has
  // at most 19 more digits (the carry stays below 2^60).
  u8 out[MAX_DIGITS + 20];
  usize w = sizeof(out);
  u64 carry = 0;
  for (usize i = num_digits; i-- > 0;) {
    u64 n = (u64{digits[i]} << shift) + carry;
    out[--w] = static_cast<u8>(n % 10);
    carry = n / 10;
  }
  while (carry > 0) {
    out[--w] = static_cast<u8>(carry % 10);
    carry /= 10;
  }
  usize produced = sizeof(out) - w;
  decimal_point += static_cast<i32>(produced - num_digits);
  usize kept = produced < MAX_DIGITS ? produced : MAX_DIGITS;
  for (usize i = kept; i < produced; ++i)
    truncated = truncated || out[w + i] != 0;
  for (usize i = 0; i < kept; ++i)
    digits[i] = out[w + i];
  num_digits = kept;
  trim();
}

void DecimalSeq::right_shift(u32 shift) {
  usize read = 0;
  usize write = 0;
  u64 n = 0;
  // Enough leading digits to produce the first digit of the quotient.
  while ((n >> shift) == 0) {
    if (read < num_digits) {
      n = 10 * n + digits[read++];
    } else if (n == 0) {
      return;
    } else {
      while ((n >> shift) == 0) {
        n *= 10;
        ++read;
      }
      break;
    }
  }
  decimal_point -= static_cast<i32>(read) - 1;
  if (decimal_point < -DECIMAL_POINT_RANGE) {
    // The value vanishes in every format.
    num_digits = 0;
    decimal_point = 0;
    truncated = false;
    return;
  }
  u64 mask = (u64{1} << shift) - 1;
  while (read < num_digits) {
    u8 d = static_cast<u8>(n >> shift);
    n = 10 * (n & mask) + digits[read++];
    digits[write++] = d;
  }
  while (n > 0) {
    u8 d = static_cast<u8>(n >> shift);
    n = 10 * (n & mask);
    if (write < MAX_DIGITS)
      digits[write++] = d;
    else if (d > 0)
      truncated = true;
  }
  num_digits = write;
  trim();
}

DecimalSeq parse_decimal_seq(Slice<const u8> s) {
  DecimalSeq d;
  usize n = s.len();
  usize i = 0;
  while (i < n && s[i] == '0')
    ++i;
  i64 point = 0;
  for (; i < n && is_digit(s[i]); ++i, ++point)
    d.try_add_digit(static_cast<u8>(s[i] - '0'));
  if (i < n && s[i] == '.') {
    ++i;
    if (d.num_digits == 0) {
      // Zeros right after the point only move it.
      for (; i < n && s[i] == '0'; ++i)
        --point;
    }
    for (; i < n && is_digit(s[i]); ++i)
      d.try_add_digit(static_cast<u8>(s[i] - '0'));
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < n && (s[i] == '-' || s[i] == '+')) {
      negative = s[i] == '-';
      ++i;
    }
    // Saturated as in parse_number, relative to the text's length.
    const i64 saturation = EXPONENT_SATURATION + static_cast<i64>(n);
    i64 e = 0;
    for (; i < n && is_digit(s[i]); ++i)
      if (e < saturation)
        e = 10 * e + (s[i] - '0');
    point += negative ? -e : e;
  }
  if (point > DECIMAL_POINT_CLAMP)
    point = DECIMAL_POINT_CLAMP;
  if (point < -DECIMAL_POINT_CLAMP)
    point = -DECIMAL_POINT_CLAMP;
  d.decimal_point = static_cast<i32>(point);
  if (d.num_digits > DecimalSeq::MAX_DIGITS)
    d.num_digits = DecimalSeq::MAX_DIGITS;
  d.trim();
  return d;
}

} // namespace velk::core::num::dec2flt
