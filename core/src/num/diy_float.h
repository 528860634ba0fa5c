// A software floating-point value with a 64-bit significand and no implicit
// bit: the working number of the fast digit algorithm.
#pragma once

#include "core/src/primitive.h"

namespace velk::core::num::diy_float {

// f * 2^e.
struct Fp {
  u64 f;
  i16 e;

  // The product rounded to 64 bits: the high half of the 128-bit product,
  // plus one when the low half is at least 2^63. The high half of a product
  // of two 64-bit numbers is at most 2^64 - 2, so the carry cannot overflow.
  [[nodiscard]] constexpr Fp mul(Fp other) const {
    u128 p = static_cast<u128>(f) * other.f;
    u64 hi = static_cast<u64>(p >> 64) + static_cast<u64>((p >> 63) & 1);
    return Fp{hi, static_cast<i16>(e + other.e + 64)};
  }

  // Shifted so that the top bit of f is set; f must be non-zero.
  [[nodiscard]] constexpr Fp normalize() const {
    int shift = __builtin_clzll(f);
    return Fp{f << shift, static_cast<i16>(e - shift)};
  }

  // Shifted to the exponent `to`, which must not exceed e and must keep f
  // within 64 bits.
  [[nodiscard]] constexpr Fp normalize_to(i16 to) const {
    int shift = e - to;
    return Fp{f << shift, to};
  }
};

} // namespace velk::core::num::diy_float
