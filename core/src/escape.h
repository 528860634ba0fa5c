// The inline buffer behind every character and byte escape: up to N ASCII
// bytes with a live range, or (for character escapes) the plain character.
//
//   auto e = core::escape::EscapeIterInner<10>::unicode(U'\u00E9');
//   e.as_str();    // "\\u{e9}"
//   e.next_byte(); // Some('\\')
#pragma once

#include "core/src/char/char.h"
#include "core/src/cxx/bit.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/str/str.h"

namespace velk::core::escape {

// The longest character escape, "\u{10ffff}".
inline constexpr usize MAX_CHAR_ESCAPE = 10;
// The longest byte escape, "\xff".
inline constexpr usize MAX_ASCII_ESCAPE = 4;

template <usize N> class EscapeIterInner {
  static_assert(N >= MAX_ASCII_ESCAPE && N < 0x80,
                "the live range is two bytes below the plain marker");

public:
  // Nothing left.
  [[nodiscard]] static constexpr EscapeIterInner empty() {
    return EscapeIterInner();
  }
  // A backslash followed by the ASCII character `c` ("\n", "\\", ...).
  [[nodiscard]] static constexpr EscapeIterInner backslash(u8 c) {
    EscapeIterInner e;
    e.data[0] = '\\';
    e.data[1] = c;
    e.end = 2;
    return e;
  }
  // "\u{" the code point in lower-case hexadecimal without leading zeros,
  // then "}".
  [[nodiscard]] static constexpr EscapeIterInner unicode(Char c) {
    static_assert(N >= MAX_CHAR_ESCAPE);
    u32 v = c.to_u32();
    usize digits = 1;
    while (digits < 6 && (v >> (4 * digits)) != 0)
      ++digits;
    EscapeIterInner e;
    e.data[0] = '\\';
    e.data[1] = 'u';
    e.data[2] = '{';
    for (usize i = 0; i < digits; ++i)
      e.data[3 + i] = HEX_LOWER[(v >> (4 * (digits - 1 - i))) & 0xF];
    e.data[3 + digits] = '}';
    e.end = static_cast<u8>(4 + digits);
    return e;
  }
  // "\x" and two lower-case hexadecimal digits.
  [[nodiscard]] static constexpr EscapeIterInner hex_byte(u8 b) {
    EscapeIterInner e;
    e.data[0] = '\\';
    e.data[1] = 'x';
    e.data[2] = HEX_LOWER[b >> 4];
    e.data[3] = HEX_LOWER[b & 0xF];
    e.end = 4;
    return e;
  }
  // The ASCII byte `b` as itself.
  [[nodiscard]] static constexpr EscapeIterInner ascii(u8 b) {
    EscapeIterInner e;
    e.data[0] = b;
    e.end = 1;
    return e;
  }
  // The character `c` itself, unescaped: the live range is the marker
  // PLAIN and the buffer holds the code point.
  [[nodiscard]] static constexpr EscapeIterInner plain(Char c) {
    static_assert(N >= sizeof(u32));
    EscapeIterInner e;
    u32 v = c.to_u32();
    for (usize i = 0; i < sizeof(u32); ++i)
      e.data[i] = static_cast<u8>(v >> (8 * i));
    e.start = PLAIN;
    e.end = PLAIN;
    return e;
  }

  [[nodiscard]] constexpr bool is_plain() const { return start == PLAIN; }
  // The plain character; only when is_plain().
  [[nodiscard]] constexpr Char plain_char() const {
    u32 v = 0;
    for (usize i = 0; i < sizeof(u32); ++i)
      v |= u32{data[i]} << (8 * i);
    return char_::from_u32_unchecked(v);
  }

  // The live bytes of an escape (not of a plain character).
  [[nodiscard]] constexpr Str as_str() const {
    return Str(cxx::bit_cast<const char *>(&data[0]) + start,
               static_cast<usize>(end - start));
  }
  // Characters left: 1 for a plain character.
  [[nodiscard]] constexpr usize len() const {
    return is_plain() ? 1 : static_cast<usize>(end - start);
  }

  // The next or last character, front or back.
  constexpr Option<Char> next() {
    if (is_plain()) {
      Char c = plain_char();
      start = end = 0;
      return Some(c);
    }
    if (start == end)
      return None;
    return Some(char_::from_u32_unchecked(data[start++]));
  }
  constexpr Option<Char> next_back() {
    if (is_plain())
      return next();
    if (start == end)
      return None;
    return Some(char_::from_u32_unchecked(data[--end]));
  }
  // Bytes of an escape, front or back (never plain).
  constexpr Option<u8> next_byte() {
    if (start == end)
      return None;
    return Some(data[start++]);
  }
  constexpr Option<u8> next_byte_back() {
    if (start == end)
      return None;
    return Some(data[--end]);
  }
  // Skips n characters; true when that many were there.
  constexpr bool advance_by(usize n) {
    usize left = len();
    if (n >= left) {
      start = end = 0;
      return n == left;
    }
    start = static_cast<u8>(start + n);
    return true;
  }

private:
  static constexpr u8 PLAIN = 0x80;
  static constexpr char HEX_LOWER[] = "0123456789abcdef";

  constexpr EscapeIterInner() = default;

  u8 data[N] = {};
  u8 start = 0;
  u8 end = 0;
};

using CharEscape = EscapeIterInner<MAX_CHAR_ESCAPE>;
using AsciiEscape = EscapeIterInner<MAX_ASCII_ESCAPE>;

} // namespace velk::core::escape
