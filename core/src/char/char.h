// The Unicode scalar value type and its UTF-8 encoding. (`char` is a C++
// keyword, so this module's namespace is `char_`.)
#pragma once

#include "core/src/cxx/compare.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/macros/hardened.h"
#include "core/src/option.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"

namespace velk {
class Char;
} // namespace velk

namespace velk::core::char_ {

[[nodiscard]] constexpr bool is_scalar_value(u32 v) {
  return v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF);
}

[[nodiscard]] constexpr Option<Char> from_u32(u32 v);
[[nodiscard]] constexpr Char
from_u32_unchecked(u32 v,
                   const panic::Location &loc = panic::Location::caller());

namespace detail {
// Not constexpr: reaching it while evaluating a character constant makes
// that constant a compile error that names the reason.
inline void character_constant_is_not_a_unicode_scalar_value() {}
} // namespace detail

} // namespace velk::core::char_

namespace velk {

// A Unicode scalar value: 0 to 0x10FFFF excluding the surrogates
// 0xD800-0xDFFF. No Char holds any other value: a constant converts
// implicitly and is checked at compile time (`Char c = U'\u00E9';`, while
// `Char c = U'\xD800';` does not compile); a value known only at run time
// becomes a Char through `char_::from_u32` (None when invalid) or
// `char_::from_u32_unchecked` (the caller's guarantee, checked in the
// checked tier). One u32, passed in a register as `char32_t` is.
class Char {
public:
  consteval Char(char32_t c) // NOLINT: implicit from constants by design
      : value(static_cast<u32>(c)) {
    if (!core::char_::is_scalar_value(value))
      core::char_::detail::character_constant_is_not_a_unicode_scalar_value();
  }

  [[nodiscard]] constexpr u32 to_u32() const { return value; }
  constexpr explicit operator u32() const { return value; }

  friend constexpr bool operator==(Char, Char) = default;
  friend constexpr auto operator<=>(Char, Char) = default;

private:
  struct Unchecked {};
  constexpr Char(Unchecked, u32 v) : value(v) {}

  friend constexpr Option<Char> core::char_::from_u32(u32 v);
  friend constexpr Char
  core::char_::from_u32_unchecked(u32 v, const core::panic::Location &);

  u32 value;
};

static_assert(sizeof(Char) == sizeof(char32_t) &&
              alignof(Char) == alignof(char32_t));
static_assert(cxx::is_trivially_copyable_v<Char> &&
              cxx::is_standard_layout_v<Char>);

} // namespace velk

namespace velk::core::char_ {

inline constexpr Char MAX = U'\U0010FFFF';
inline constexpr Char REPLACEMENT_CHARACTER = U'\uFFFD';

// The character with code point `v`, or None when v is above U+10FFFF or a
// surrogate.
[[nodiscard]] constexpr Option<Char> from_u32(u32 v) {
  if (!is_scalar_value(v))
    return None;
  return Some(Char(Char::Unchecked{}, v));
}

// The character with code point `v`; the caller guarantees is_scalar_value
// (checked in the checked tier).
[[nodiscard]] constexpr Char from_u32_unchecked(u32 v,
                                                const panic::Location &loc) {
  VELK_HARDENED_CHECK(is_scalar_value(v),
                      "`char_::from_u32_unchecked` of a value that is not a "
                      "Unicode scalar value",
                      loc);
  return Char(Char::Unchecked{}, v);
}

// Number of bytes the UTF-8 encoding of c takes (1 to 4).
[[nodiscard]] constexpr usize len_utf8(Char c) {
  u32 v = static_cast<u32>(c);
  return v < 0x80 ? 1 : v < 0x800 ? 2 : v < 0x10000 ? 3 : 4;
}

// Encodes c into the start of `out`, which holds at least 4 bytes, and
// returns the number of bytes written.
constexpr usize encode_utf8(Char c, u8 *out) {
  u32 v = static_cast<u32>(c);
  if (v < 0x80) {
    out[0] = static_cast<u8>(v);
    return 1;
  }
  if (v < 0x800) {
    out[0] = static_cast<u8>(0xC0 | (v >> 6));
    out[1] = static_cast<u8>(0x80 | (v & 0x3F));
    return 2;
  }
  if (v < 0x10000) {
    out[0] = static_cast<u8>(0xE0 | (v >> 12));
    out[1] = static_cast<u8>(0x80 | ((v >> 6) & 0x3F));
    out[2] = static_cast<u8>(0x80 | (v & 0x3F));
    return 3;
  }
  out[0] = static_cast<u8>(0xF0 | (v >> 18));
  out[1] = static_cast<u8>(0x80 | ((v >> 12) & 0x3F));
  out[2] = static_cast<u8>(0x80 | ((v >> 6) & 0x3F));
  out[3] = static_cast<u8>(0x80 | (v & 0x3F));
  return 4;
}

// Number of 16-bit units the UTF-16 encoding of c takes (1 or 2).
[[nodiscard]] constexpr usize len_utf16(Char c) {
  return c.to_u32() < 0x10000 ? 1 : 2;
}

// Encodes c into the start of `out`, which holds at least 2 units, and
// returns the number of units written.
constexpr usize encode_utf16(Char c, u16 *out) {
  u32 v = c.to_u32();
  if (v < 0x10000) {
    out[0] = static_cast<u16>(v);
    return 1;
  }
  v -= 0x10000;
  out[0] = static_cast<u16>(0xD800 | (v >> 10));
  out[1] = static_cast<u16>(0xDC00 | (v & 0x3FF));
  return 2;
}

// Panics with "encode_utf8: need {needed} bytes to encode U+{code:04X} but
// buffer has just {len}"; the slow path of encode_utf8_into.
[[noreturn]] VELK_EXPORT void encode_utf8_failed(u32 code, usize needed,
                                                 usize len,
                                                 const panic::Location &loc);
// The same for UTF-16, "encode_utf16: need {needed} bytes to encode ...".
[[noreturn]] VELK_EXPORT void encode_utf16_failed(u32 code, usize needed,
                                                  usize len,
                                                  const panic::Location &loc);

// Encodes c into the start of `dst` and returns the bytes written. Panics
// when dst is shorter than len_utf8(c).
constexpr Slice<u8>
encode_utf8_into(Char c, Slice<u8> dst,
                 const panic::Location &loc = panic::Location::caller()) {
  usize need = len_utf8(c);
  if (dst.len() < need)
    encode_utf8_failed(c.to_u32(), need, dst.len(), loc);
  return Slice<u8>(dst.as_ptr(), encode_utf8(c, dst.as_ptr()));
}

// Encodes c into the start of `dst` and returns the units written. Panics
// when dst is shorter than len_utf16(c).
constexpr Slice<u16>
encode_utf16_into(Char c, Slice<u16> dst,
                  const panic::Location &loc = panic::Location::caller()) {
  usize need = len_utf16(c);
  if (dst.len() < need)
    encode_utf16_failed(c.to_u32(), need, dst.len(), loc);
  return Slice<u16>(dst.as_ptr(), encode_utf16(c, dst.as_ptr()));
}

} // namespace velk::core::char_
