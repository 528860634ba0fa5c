// `Wtf8`, a view of WTF-8: UTF-8 in which an unpaired surrogate code point
// (U+D800-U+DFFF) may also appear in its three-byte form; and `CodePoint`,
// the values it holds.
//
//   Wtf8 w = Wtf8::from_str("abc");
//   w.as_str();                 // Some("abc"): no surrogate
//   velk::format<"{:?}">(w);    // "\"abc\"", surrogates as \u{d800}
#pragma once

#include "core/src/char/char.h"
#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"
#include "core/src/str/str.h"

namespace velk::core::wtf8 {

// A Unicode code point: 0 to 0x10FFFF, surrogates included.
class CodePoint {
public:
  // None above U+10FFFF.
  [[nodiscard]] static constexpr Option<CodePoint> from_u32(u32 v) {
    if (v > 0x10FFFF)
      return None;
    return Some(CodePoint(v));
  }
  [[nodiscard]] static constexpr CodePoint from_char(Char c) {
    return CodePoint(c.to_u32());
  }
  [[nodiscard]] constexpr u32 to_u32() const { return value; }
  [[nodiscard]] constexpr bool is_surrogate() const {
    return value >= 0xD800 && value <= 0xDFFF;
  }
  // The character, or None for a surrogate.
  [[nodiscard]] constexpr Option<Char> to_char() const {
    return char_::from_u32(value);
  }
  // The character, U+FFFD for a surrogate.
  [[nodiscard]] constexpr Char to_char_lossy() const {
    Option<Char> c = to_char();
    return c.is_some() ? *c : char_::REPLACEMENT_CHARACTER;
  }
  friend constexpr bool operator==(CodePoint, CodePoint) = default;

private:
  explicit constexpr CodePoint(u32 v) : value(v) {}
  u32 value;
};

// A surrogate found in WTF-8 text: its byte offset and its code.
struct Surrogate {
  usize at;
  u16 code;
};

class Wtf8 {
public:
  // The caller guarantees that `bytes` are WTF-8.
  [[nodiscard]] static constexpr Wtf8 from_bytes_unchecked(Slice<const u8> b) {
    return Wtf8(b);
  }
  [[nodiscard]] static Wtf8 from_str(Str s) { return Wtf8(s.as_bytes()); }

  [[nodiscard]] constexpr Slice<const u8> as_bytes() const { return bytes; }
  [[nodiscard]] constexpr usize len() const { return bytes.len(); }
  [[nodiscard]] constexpr bool is_empty() const { return bytes.is_empty(); }

  // The first surrogate at or after byte `pos` (a code-point boundary).
  [[nodiscard]] VELK_EXPORT Option<Surrogate> next_surrogate(usize pos) const;
  // The text, when it holds no surrogate.
  [[nodiscard]] Option<Str> as_str() const {
    if (next_surrogate(0).is_some())
      return None;
    return Some(Str::from_utf8_unchecked(bytes));
  }
  // Whether byte offset `index` starts a code point or is the end.
  [[nodiscard]] constexpr bool is_code_point_boundary(usize index) const {
    if (index == 0)
      return true;
    if (index >= bytes.len())
      return index == bytes.len();
    return (bytes.get_unchecked(index) & 0xC0) != 0x80;
  }
  // The bytes [begin, end). Panics with "assertion failed: begin <= end"
  // for a reversed range and with "index {begin} and/or {end} in `{text}`
  // do not lie on character boundary" off a boundary or out of bounds.
  [[nodiscard]] Wtf8
  slice(usize begin, usize end,
        const panic::Location &loc = panic::Location::caller()) const;

private:
  explicit constexpr Wtf8(Slice<const u8> b) : bytes(b) {}
  Slice<const u8> bytes;
};

// The panic of Wtf8::slice.
[[noreturn]] VELK_EXPORT void slice_error_fail(Wtf8 s, usize begin, usize end,
                                               const panic::Location &loc);

inline Wtf8 Wtf8::slice(usize begin, usize end,
                        const panic::Location &loc) const {
  if (begin > end || !is_code_point_boundary(begin) ||
      !is_code_point_boundary(end))
    slice_error_fail(*this, begin, end, loc);
  return Wtf8(Slice<const u8>(bytes.as_ptr() + begin, end - begin));
}

} // namespace velk::core::wtf8

namespace velk::core::fmt {

// Without a surrogate, the text padded like a string; otherwise the text
// with each surrogate as U+FFFD, unpadded.
template <> struct Display<wtf8::Wtf8> {
  VELK_EXPORT static Result fmt(const wtf8::Wtf8 &s, Formatter &f);
};
// Between double quotes, the text escaped with every escape option on and
// each surrogate as "\u{...}".
template <> struct Debug<wtf8::Wtf8> {
  VELK_EXPORT static Result fmt(const wtf8::Wtf8 &s, Formatter &f);
};
template <> struct Debug<wtf8::CodePoint> {
  VELK_EXPORT static Result fmt(const wtf8::CodePoint &c, Formatter &f);
};

} // namespace velk::core::fmt
