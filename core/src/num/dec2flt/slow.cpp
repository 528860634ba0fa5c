// Decimal shifting: scale the decimal into [1/2, 1) by powers of two,
// counting them, then move the binary point past the significand and round
// the integral part, all on exact decimal digits.
#include "core/src/num/dec2flt/slow.h"

#include "core/src/num/dec2flt/decimal_seq.h"

namespace velk::core::num::dec2flt {

namespace {

constexpr u32 MAX_SHIFT = 60;
// A shift that reduces a decimal point of n by about n: 2^POWERS[n] is at
// most 10^n.
constexpr u8 POWERS[] = {0,  3,  6,  9,  13, 16, 19, 23, 26, 29,
                         33, 36, 39, 43, 46, 49, 53, 56, 59};
constexpr usize NUM_POWERS = sizeof(POWERS);

u32 get_shift(i32 n) {
  return static_cast<usize>(n) < NUM_POWERS ? POWERS[n] : MAX_SHIFT;
}

} // namespace

BiasedFp parse_long_mantissa(const FloatParams &p, Slice<const u8> s) {
  const BiasedFp zero{0, 0};
  const BiasedFp inf{0, p.infinite_power};

  DecimalSeq d = parse_decimal_seq(s);
  if (d.num_digits == 0 || d.decimal_point < p.zero_decimal_point)
    return zero;
  if (d.decimal_point >= p.infinite_decimal_point)
    return inf;

  i32 exp2 = 0;
  // Divide down to a value below 1.
  while (d.decimal_point > 0) {
    u32 shift = get_shift(d.decimal_point);
    d.right_shift(shift);
    if (d.decimal_point < -DecimalSeq::DECIMAL_POINT_RANGE)
      return zero;
    exp2 += static_cast<i32>(shift);
  }
  // Multiply up to a value in [1/2, 1): by 4 below 0.2, by 2 below 0.5.
  while (d.decimal_point <= 0) {
    u32 shift;
    if (d.decimal_point == 0) {
      if (d.digits[0] >= 5)
        break;
      shift = d.digits[0] < 2 ? 2 : 1;
    } else {
      shift = get_shift(-d.decimal_point);
    }
    d.left_shift(shift);
    if (d.decimal_point > DecimalSeq::DECIMAL_POINT_RANGE)
      return inf;
    exp2 -= static_cast<i32>(shift);
  }
  // The format's significands are in [1, 2).
  --exp2;
  // Below the smallest exponent: subnormal, shift the rest into the
  // significand.
  while (p.minimum_exponent + 1 > exp2) {
    i32 n = (p.minimum_exponent + 1) - exp2;
    if (n > static_cast<i32>(MAX_SHIFT))
      n = static_cast<i32>(MAX_SHIFT);
    d.right_shift(static_cast<u32>(n));
    exp2 += n;
  }
  if (exp2 - p.minimum_exponent >= p.infinite_power)
    return inf;

  // The significand with its implicit bit as the integral part.
  d.left_shift(static_cast<u32>(p.mantissa_explicit_bits + 1));
  u64 mantissa = d.round();
  if (mantissa >= (u64{1} << (p.mantissa_explicit_bits + 1))) {
    // Rounding carried into a new bit.
    d.right_shift(1);
    ++exp2;
    mantissa = d.round();
    if (exp2 - p.minimum_exponent >= p.infinite_power)
      return inf;
  }
  i32 power2 = exp2 - p.minimum_exponent;
  if (mantissa < (u64{1} << p.mantissa_explicit_bits))
    --power2;
  mantissa &= (u64{1} << p.mantissa_explicit_bits) - 1;
  return BiasedFp{mantissa, power2};
}

} // namespace velk::core::num::dec2flt
