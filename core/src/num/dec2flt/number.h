// The decimal number of a float literal: up to 19 significant digits as an
// integer and a power of ten, parsed in one pass.
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"

namespace velk::core::num::dec2flt {

// mantissa * 10^exponent. With `many_digits` set, the text had more than
// 19 significant digits and `mantissa` holds only the first 19 (rounded
// down): the value lies between mantissa and mantissa + 1 times 10^exponent.
struct Number {
  i64 exponent;
  u64 mantissa;
  bool many_digits;

  friend constexpr bool operator==(const Number &, const Number &) = default;
};

// The number that the whole of `s` spells: digits, an optional '.' and
// more digits (at least one digit in all), an optional exponent ('e' or
// 'E', an optional sign, at least one digit; its value saturates once it
// reaches 0x10000 plus the length of `s`). Nothing when `s` is anything else,
// including trailing bytes.
[[nodiscard]] VELK_EXPORT Option<Number> parse_number(Slice<const u8> s);

} // namespace velk::core::num::dec2flt
