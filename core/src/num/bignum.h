// Fixed-capacity unsigned big numbers for the exact digit algorithms: up to
// 40 digits of 32 bits (1280 bits), on the stack, no heap.
//
//   Big32x40 x = Big32x40::from_u64(3);
//   x.mul_pow5(20).mul_pow2(20);   // 3 * 10^20
//   if (x < y) ...
//
// An operation whose result does not fit the 40 digits, and a subtraction
// that would go below zero, panic with "bignum overflow" or "bignum
// underflow": the digit algorithms size their numbers so that this never
// happens for any input.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"

namespace velk::core::num::bignum {

class Big32x40 {
public:
  static constexpr usize CAPACITY = 40;
  static constexpr usize DIGIT_BITS = 32;

  // The value `v`; uses at least one digit.
  [[nodiscard]] VELK_EXPORT static Big32x40 from_small(u32 v);
  [[nodiscard]] VELK_EXPORT static Big32x40 from_u64(u64 v);

  // The digits in use, least significant first (at least one).
  [[nodiscard]] Slice<const u32> digits() const {
    return Slice<const u32>(base, size);
  }
  // Bit i (counting from the least significant), 0 beyond the capacity.
  [[nodiscard]] VELK_EXPORT bool get_bit(usize i) const;
  [[nodiscard]] VELK_EXPORT bool is_zero() const;
  // The number of significant bits; 0 for zero.
  [[nodiscard]] VELK_EXPORT usize bit_length() const;

  VELK_EXPORT Big32x40 &add(const Big32x40 &other);
  VELK_EXPORT Big32x40 &add_small(u32 other);
  // Requires *this >= other.
  VELK_EXPORT Big32x40 &sub(const Big32x40 &other);
  VELK_EXPORT Big32x40 &mul_small(u32 other);
  VELK_EXPORT Big32x40 &mul_pow2(usize bits);
  VELK_EXPORT Big32x40 &mul_pow5(usize e);
  // Multiplies by the number whose digits (least significant first) are
  // `other`.
  VELK_EXPORT Big32x40 &mul_digits(Slice<const u32> other);
  // Divides by `other` (non-zero) in place and returns the remainder.
  VELK_EXPORT u32 div_rem_small(u32 other);

  // -1, 0 or 1 as *this is below, equal to or above `other`, comparing
  // the most significant digits first.
  [[nodiscard]] VELK_EXPORT int compare(const Big32x40 &other) const;
  friend bool operator==(const Big32x40 &a, const Big32x40 &b) {
    return a.compare(b) == 0;
  }
  friend bool operator<(const Big32x40 &a, const Big32x40 &b) {
    return a.compare(b) < 0;
  }
  friend bool operator<=(const Big32x40 &a, const Big32x40 &b) {
    return a.compare(b) <= 0;
  }
  friend bool operator>(const Big32x40 &a, const Big32x40 &b) {
    return a.compare(b) > 0;
  }
  friend bool operator>=(const Big32x40 &a, const Big32x40 &b) {
    return a.compare(b) >= 0;
  }

private:
  // Digits at and above `size` are zero.
  usize size = 1;
  u32 base[CAPACITY] = {};
};

} // namespace velk::core::num::bignum

namespace velk::core::fmt {
// The top digit in use as "0x" and lower-case hexadecimal without leading
// zeros, then each lower digit in use as "_" and 8 lower-case hexadecimal
// digits: 2^32 + 5 is "0x1_00000005".
template <> struct Debug<core::num::bignum::Big32x40> {
  VELK_EXPORT static Result fmt(const core::num::bignum::Big32x40 &x,
                                Formatter &f);
};
} // namespace velk::core::fmt
