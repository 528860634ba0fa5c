// Integers from ASCII text in any radix from 2 to 36.
//
//   Result<u8, ParseIntError> a = core::num::from_str<u8>("255");
//   Result<i32, ParseIntError> b = core::num::from_str_radix<i32>("-ff", 16);
//   Result<u64, ParseIntError> c =
//       core::num::from_ascii_radix<u64>(bytes, 2);
//
// The text is an optional sign ('+', or '-' for signed types only) and at
// least one digit: '0'-'9' and letters of either case for the digits from
// 10 on; nothing else (no whitespace, no separators). Errors: Empty for an
// empty text, InvalidDigit for a byte that is no digit of the radix (a lone
// sign included), PosOverflow or NegOverflow for a value out of the type's
// range. A radix outside 2..36 is a programming error and panics with
// "from_ascii_radix: radix must lie in the range `[2, 36]` - found {radix}".
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/fmt/num.h"
#include "core/src/macros/attributes.h"
#include "core/src/num/error.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "core/src/str/str.h"

namespace velk::core::num {

using fmt::num::Integer;
using fmt::num::SignedInteger;

// Panics with the radix message above.
[[noreturn]] VELK_EXPORT void from_ascii_radix_panic(u32 radix);

namespace detail {
// One parser per width and signedness; the typed front end below maps
// every integer type onto these.
VELK_EXPORT Result<u8, ParseIntError> from_ascii_radix_u8(Slice<const u8> s,
                                                          u32 radix);
VELK_EXPORT Result<u16, ParseIntError> from_ascii_radix_u16(Slice<const u8> s,
                                                            u32 radix);
VELK_EXPORT Result<u32, ParseIntError> from_ascii_radix_u32(Slice<const u8> s,
                                                            u32 radix);
VELK_EXPORT Result<u64, ParseIntError> from_ascii_radix_u64(Slice<const u8> s,
                                                            u32 radix);
VELK_EXPORT Result<u128, ParseIntError> from_ascii_radix_u128(Slice<const u8> s,
                                                              u32 radix);
VELK_EXPORT Result<i8, ParseIntError> from_ascii_radix_i8(Slice<const u8> s,
                                                          u32 radix);
VELK_EXPORT Result<i16, ParseIntError> from_ascii_radix_i16(Slice<const u8> s,
                                                            u32 radix);
VELK_EXPORT Result<i32, ParseIntError> from_ascii_radix_i32(Slice<const u8> s,
                                                            u32 radix);
VELK_EXPORT Result<i64, ParseIntError> from_ascii_radix_i64(Slice<const u8> s,
                                                            u32 radix);
VELK_EXPORT Result<i128, ParseIntError> from_ascii_radix_i128(Slice<const u8> s,
                                                              u32 radix);

template <class T, class U>
Result<T, ParseIntError> cast_result(Result<U, ParseIntError> r) {
  if (r.is_err())
    return Err(r.unwrap_err());
  return Ok(static_cast<T>(r.unwrap()));
}
} // namespace detail

// The integer of type T that `src` spells in `radix`.
template <Integer T>
[[nodiscard]] Result<T, ParseIntError> from_ascii_radix(Slice<const u8> src,
                                                        u32 radix) {
  if constexpr (SignedInteger<T>) {
    if constexpr (sizeof(T) == 1)
      return detail::cast_result<T>(detail::from_ascii_radix_i8(src, radix));
    else if constexpr (sizeof(T) == 2)
      return detail::cast_result<T>(detail::from_ascii_radix_i16(src, radix));
    else if constexpr (sizeof(T) == 4)
      return detail::cast_result<T>(detail::from_ascii_radix_i32(src, radix));
    else if constexpr (sizeof(T) == 8)
      return detail::cast_result<T>(detail::from_ascii_radix_i64(src, radix));
    else
      return detail::cast_result<T>(detail::from_ascii_radix_i128(src, radix));
  } else {
    if constexpr (sizeof(T) == 1)
      return detail::cast_result<T>(detail::from_ascii_radix_u8(src, radix));
    else if constexpr (sizeof(T) == 2)
      return detail::cast_result<T>(detail::from_ascii_radix_u16(src, radix));
    else if constexpr (sizeof(T) == 4)
      return detail::cast_result<T>(detail::from_ascii_radix_u32(src, radix));
    else if constexpr (sizeof(T) == 8)
      return detail::cast_result<T>(detail::from_ascii_radix_u64(src, radix));
    else
      return detail::cast_result<T>(detail::from_ascii_radix_u128(src, radix));
  }
}

// The integer of type T that `s` spells in `radix`.
template <Integer T>
[[nodiscard]] Result<T, ParseIntError> from_str_radix(Str s, u32 radix) {
  return from_ascii_radix<T>(s.as_bytes(), radix);
}

// The integer of type T that `s` spells in decimal.
template <Integer T> [[nodiscard]] Result<T, ParseIntError> from_str(Str s) {
  return from_ascii_radix<T>(s.as_bytes(), 10);
}

} // namespace velk::core::num
