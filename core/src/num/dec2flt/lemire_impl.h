// The bodies of the Eisel-Lemire functions, for the parser to take in line
// with its format's parameters as constants; lemire.cpp exports them.
#pragma once

#include "core/src/num/dec2flt/lemire.h"
#include "core/src/num/dec2flt/table.h"

namespace velk::core::num::dec2flt::lemire_impl {

constexpr U128Pair full_multiplication(u64 a, u64 b) {
  u128 r = static_cast<u128>(a) * b;
  return U128Pair{static_cast<u64>(r), static_cast<u64>(r >> 64)};
}

// floor(log2(10^q)) + 63.
constexpr i32 power(i32 q) { return ((q * (152'170 + 65'536)) >> 16) + 63; }

[[gnu::always_inline]] inline U128Pair product_approx(i64 q, u64 w,
                                                      u32 precision) {
  u64 mask = precision < 64 ? ~u64{0} >> precision : ~u64{0};
  usize index = static_cast<usize>(q - SMALLEST_POWER_OF_FIVE);
  u64 hi5 = POWER_OF_FIVE_128[index][0];
  u64 lo5 = POWER_OF_FIVE_128[index][1];
  U128Pair first = full_multiplication(w, hi5);
  if ((first.hi & mask) == mask) {
    // The low half of the power can still carry into the bits kept.
    U128Pair second = full_multiplication(w, lo5);
    first.lo += second.hi;
    if (second.hi > first.lo)
      ++first.hi;
  }
  return first;
}

[[gnu::always_inline]] inline BiasedFp eisel_lemire(const FloatParams &p, i64 q,
                                                    u64 w) {
  const BiasedFp zero{0, 0};
  const BiasedFp inf{0, p.infinite_power};
  const BiasedFp undecided{0, -1};

  if (w == 0 || q < p.smallest_power_of_ten)
    return zero;
  if (q > p.largest_power_of_ten)
    return inf;

  i32 lz = __builtin_clzll(w);
  w <<= lz;
  u32 precision = static_cast<u32>(p.mantissa_explicit_bits + 3);
  U128Pair r = product_approx(q, w, precision);
  // With the low word all ones the second product may have missed a carry:
  // the result is sure only where the table entry is exact (5^0 to 5^55
  // fit 128 bits) or errs by the one unit added to the reciprocals of the
  // powers up to 5^27.
  if (r.lo == ~u64{0} && (q < -27 || q > 55))
    return undecided;

  i32 upperbit = static_cast<i32>(r.hi >> 63);
  i32 shift = upperbit + 64 - p.mantissa_explicit_bits - 3;
  u64 mantissa = r.hi >> shift;
  i32 power2 = power(static_cast<i32>(q)) + upperbit - lz - p.minimum_exponent;

  if (power2 <= 0) {
    // Subnormal (or zero): shift the significand down to the fixed
    // exponent, rounding half up in the last step. An exact half between
    // two subnormals cannot be told from a value slightly above or below it
    // here; 19 digits can spell one only in the 16-bit format (2^-25 is
    // 2.98023223876953125e-8), so a result that looks like one goes to the
    // exact path.
    i32 down = -power2 + 1;
    if (down >= 64)
      return zero;
    u64 below = mantissa & ((u64{1} << down) - 1);
    u64 rest = r.hi & ((u64{1} << shift) - 1);
    if (((mantissa >> down) & 1) == 1 && below == 0 && rest == 0 && r.lo <= 1)
      return undecided;
    mantissa >>= down;
    mantissa += mantissa & 1;
    mantissa >>= 1;
    // Rounding may have carried into the smallest normal exponent.
    power2 = mantissa >= (u64{1} << p.mantissa_explicit_bits) ? 1 : 0;
    return BiasedFp{mantissa, power2};
  }

  // Exactly halfway (no bits below, and within the exponents where that
  // can happen): round to even by clearing the bit that would round up.
  if (r.lo <= 1 && q >= p.min_exponent_round_to_even &&
      q <= p.max_exponent_round_to_even && (mantissa & 3) == 1 &&
      (mantissa << shift) == r.hi)
    mantissa &= ~u64{1};

  mantissa += mantissa & 1;
  mantissa >>= 1;
  if (mantissa >= (u64{2} << p.mantissa_explicit_bits)) {
    mantissa = u64{1} << p.mantissa_explicit_bits;
    ++power2;
  }
  mantissa &= ~(u64{1} << p.mantissa_explicit_bits);
  if (power2 >= p.infinite_power)
    return inf;
  return BiasedFp{mantissa, power2};
}

} // namespace velk::core::num::dec2flt::lemire_impl
