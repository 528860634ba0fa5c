// The ASCII escape of a byte, as used by byte-string debug output.
//
//   velk::format<"{}">(core::ascii::escape_default('\x7f')); // "\\x7f"
#pragma once

#include "core/src/escape.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/text.h"
#include "core/src/option.h"
#include "core/src/primitive.h"

namespace velk::core::ascii {

// The bytes of one escaped byte (1 to 4), from either end; Display writes
// them.
class EscapeDefault {
public:
  explicit constexpr EscapeDefault(escape::AsciiEscape e) : inner(e) {}
  constexpr Option<u8> next() { return inner.next_byte(); }
  constexpr Option<u8> next_back() { return inner.next_byte_back(); }
  [[nodiscard]] constexpr usize len() const { return inner.len(); }
  [[nodiscard]] constexpr Str as_str() const { return inner.as_str(); }

private:
  escape::AsciiEscape inner;
};

// "\t", "\n", "\r"; the double quote, single quote and backslash behind a
// backslash; other bytes 0x20-0x7E as themselves; every other byte, NUL
// included, as "\x" and two lower-case hexadecimal digits.
[[nodiscard]] constexpr EscapeDefault escape_default(u8 b) {
  using escape::AsciiEscape;
  switch (b) {
  case '\t':
    return EscapeDefault(AsciiEscape::backslash('t'));
  case '\n':
    return EscapeDefault(AsciiEscape::backslash('n'));
  case '\r':
    return EscapeDefault(AsciiEscape::backslash('r'));
  case '"':
  case '\'':
  case '\\':
    return EscapeDefault(AsciiEscape::backslash(b));
  default:
    break;
  }
  if (b >= 0x20 && b <= 0x7E)
    return EscapeDefault(AsciiEscape::ascii(b));
  return EscapeDefault(AsciiEscape::hex_byte(b));
}

} // namespace velk::core::ascii

namespace velk::core::fmt {

// The escaped bytes that are left, padded and truncated like a string.
template <> struct Display<ascii::EscapeDefault> {
  static Result fmt(const ascii::EscapeDefault &e, Formatter &f) {
    return f.pad(e.as_str());
  }
};
// The tuple 'EscapeDefault("\\x7f")' around the bytes that are left.
template <> struct Debug<ascii::EscapeDefault> {
  static Result fmt(const ascii::EscapeDefault &e, Formatter &f) {
    return f.debug_tuple_field1_finish("EscapeDefault", e.as_str());
  }
};

} // namespace velk::core::fmt
