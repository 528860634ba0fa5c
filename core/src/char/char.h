// The Unicode scalar value type and its UTF-8 encoding. (`char` is a C++
// keyword, so this module's namespace is `char_`.)
#pragma once

#include "core/src/macros/hardened.h"
#include "core/src/option.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"

namespace velk {
// A Unicode scalar value: 0 to 0x10FFFF excluding the surrogates
// 0xD800-0xDFFF.
using Char = char32_t;
} // namespace velk

namespace velk::core::char_ {

inline constexpr Char MAX = U'\U0010FFFF';
inline constexpr Char REPLACEMENT_CHARACTER = U'\uFFFD';

[[nodiscard]] constexpr bool is_scalar_value(u32 v) {
  return v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF);
}

// The character with code point `v`, or None when v is above U+10FFFF or a
// surrogate.
[[nodiscard]] constexpr Option<Char> from_u32(u32 v) {
  if (!is_scalar_value(v))
    return None;
  return Some(static_cast<Char>(v));
}

// The character with code point `v`; the caller guarantees is_scalar_value
// (checked in the checked tier).
[[nodiscard]] constexpr Char
from_u32_unchecked(u32 v,
                   const panic::Location &loc = panic::Location::caller()) {
  VELK_HARDENED_CHECK(is_scalar_value(v),
                      "`char_::from_u32_unchecked` of a value that is not a "
                      "Unicode scalar value",
                      loc);
  return static_cast<Char>(v);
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

} // namespace velk::core::char_
