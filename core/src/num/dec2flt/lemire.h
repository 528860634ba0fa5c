// The Eisel-Lemire algorithm: w * 10^q correctly rounded to a binary format
// with one or two 64x64-bit multiplications by a 128-bit power of five, or
// "cannot decide" (a negative exponent) for the exact slow path.
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/num/dec2flt/float.h"
#include "core/src/primitive.h"

namespace velk::core::num::dec2flt {

// The high and low 64 bits of w (normalised) times the 128-bit power of
// five for q, computed to `precision` bits: the low product is added only
// when the bits of the high one below `precision` are all ones, where it
// could carry.
struct U128Pair {
  u64 lo;
  u64 hi;
};
[[nodiscard]] VELK_EXPORT U128Pair compute_product_approx(i64 q, u64 w,
                                                          u32 precision);

// w * 10^q in format p: zero below the table, infinity above it, e = -1
// when the product cannot decide the rounding.
[[nodiscard]] VELK_EXPORT BiasedFp compute_float(const FloatParams &p, i64 q,
                                                 u64 w);

} // namespace velk::core::num::dec2flt
