// Integers that are never zero, and their parsing.
//
//   Option<NonZero<u32>> n = NonZero<u32>::create(5);
//   Result<NonZero<u8>, ParseIntError> p = NonZero<u8>::from_str("0");
//   // Err: IntErrorKind::Zero
#pragma once

#include "core/src/fmt/num.h"
#include "core/src/num/error.h"
#include "core/src/num/from_ascii_radix.h"
#include "core/src/option.h"
#include "core/src/result.h"
#include "core/src/str/str.h"

namespace velk::core::num {

template <fmt::num::Integer T> class NonZero {
public:
  // `value` as a non-zero integer, or nothing for 0.
  [[nodiscard]] static constexpr Option<NonZero> create(T value) {
    if (value == 0)
      return None;
    return Some(NonZero(value));
  }

  // Parses `s` as T in decimal, then fails with Zero for 0 (and "-0").
  [[nodiscard]] static Result<NonZero, ParseIntError> from_str(Str s) {
    return from_str_radix(s, 10);
  }
  [[nodiscard]] static Result<NonZero, ParseIntError>
  from_str_radix(Str s, u32 radix) {
    Result<T, ParseIntError> r = core::num::from_str_radix<T>(s, radix);
    if (r.is_err())
      return Err(r.unwrap_err());
    T v = r.unwrap();
    if (v == 0)
      return Err(ParseIntError(IntErrorKind::Zero));
    return Ok(NonZero(v));
  }

  [[nodiscard]] constexpr T get() const { return value; }

  friend constexpr bool operator==(const NonZero &, const NonZero &) = default;

private:
  explicit constexpr NonZero(T v) : value(v) {}
  T value;
};

} // namespace velk::core::num
