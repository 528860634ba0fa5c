// The parameters of the binary formats the float parser targets, and the
// result of its exact algorithms: a significand and a biased exponent.
#pragma once

#include "core/src/primitive.h"

namespace velk::core::num::dec2flt {

// A binary value as its fraction bits f and biased exponent e, the fields
// of the format; e < 0 means the algorithm could not decide.
struct BiasedFp {
  u64 f;
  i32 e;

  friend constexpr bool operator==(const BiasedFp &,
                                   const BiasedFp &) = default;
};

struct FloatParams {
  // Fraction bits without the implicit one.
  i32 mantissa_explicit_bits;
  // The decimal exponents q for which w * 10^q can fall exactly halfway
  // between two values: floor(log5(2^(64 - (p + 1)))) below and
  // floor(log5(2^(p + 2))) above, p the fraction bits.
  i32 min_exponent_round_to_even;
  i32 max_exponent_round_to_even;
  // Powers of ten exact in the format, and how far beyond them an exact
  // integer mantissa can take over the rest (the "disguised" fast path).
  i32 min_exponent_fast_path;
  i32 max_exponent_fast_path;
  i32 max_exponent_disguised_fast_path;
  u64 max_mantissa_fast_path;
  // The biased exponent of infinity, and the bias (as an exponent below 1).
  i32 infinite_power;
  i32 minimum_exponent;
  // Decimal exponents beyond which every value is zero or infinite.
  i32 smallest_power_of_ten;
  i32 largest_power_of_ten;
  // Decimal point positions (digits before the point) of the slow path
  // below which the value is zero, and from which it is infinite.
  i32 zero_decimal_point;
  i32 infinite_decimal_point;
  u32 sign_shift;
  u64 nan_bits;
};

inline constexpr FloatParams F64_PARAMS = {
    52,    -4,   23,  -22,  22,  37, u64{2} << 52,         0x7FF,
    -1023, -342, 308, -324, 310, 63, 0x7FF8'0000'0000'0000};
inline constexpr FloatParams F32_PARAMS = {
    23,   -17, 10, -10, 10, 17, u64{2} << 23, 0xFF,
    -127, -65, 38, -45, 40, 31, 0x7FC0'0000};
inline constexpr FloatParams F16_PARAMS = {
    10, -22, 5, -4, 4, 7, u64{2} << 10, 0x1F, -15, -27, 4, -8, 6, 15, 0x7E00};

// The bit pattern of fp in the format, without the sign.
[[nodiscard]] constexpr u64 to_bits(const FloatParams &p, BiasedFp fp) {
  return fp.f | (static_cast<u64>(fp.e) << p.mantissa_explicit_bits);
}

} // namespace velk::core::num::dec2flt
