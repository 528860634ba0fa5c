// A decimal number of up to 768 significant digits with a decimal point
// that moves by binary shifts: the exact (slow) path of the float parser.
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"

namespace velk::core::num::dec2flt {

// 0.d1 d2 ... d_num_digits * 10^decimal_point, each digit a byte 0-9.
// Digits beyond MAX_DIGITS are dropped; `truncated` records that one of
// them was not zero, which breaks what would otherwise be a tie.
struct DecimalSeq {
  // Enough for every digit that can decide the rounding of a 64-bit value
  // (its halfway points have up to 767 significant digits) plus one.
  static constexpr usize MAX_DIGITS = 768;
  // At most this many digits fit a u64 in `round`.
  static constexpr usize MAX_DIGITS_WITHOUT_OVERFLOW = 19;
  // Decimal points beyond this mean zero or infinity for every format.
  static constexpr i32 DECIMAL_POINT_RANGE = 2047;

  usize num_digits = 0;
  i32 decimal_point = 0;
  bool truncated = false;
  u8 digits[MAX_DIGITS] = {};

  // Appends a digit, or records a dropped non-zero one.
  void try_add_digit(u8 digit);
  // Drops trailing zero digits.
  void trim();
  // The integral part, rounded half to even (half up when truncated);
  // u64 max when it does not fit.
  [[nodiscard]] u64 round() const;
  // Multiplies by 2^shift, shift at most 60.
  void left_shift(u32 shift);
  // Divides by 2^shift, shift at most 60.
  void right_shift(u32 shift);
};

// The decimal that `s` spells, a literal that parse_number accepted.
[[nodiscard]] VELK_EXPORT DecimalSeq parse_decimal_seq(Slice<const u8> s);

} // namespace velk::core::num::dec2flt
