// `EscapeAscii`, the ASCII escape of every byte of a byte view.
//
//   velk::format<"{}">(core::slice::escape_ascii(bytes)); // "a\\xff\\n"
#pragma once

#include "core/src/ascii.h"
#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"

namespace velk::core::slice {

// Iterates over the escaped bytes of a view (core::ascii::escape_default of
// each byte in turn), from either end.
class EscapeAscii {
public:
  explicit constexpr EscapeAscii(Slice<const u8> bytes)
      : rest(bytes), front(escape::AsciiEscape::empty()),
        back(escape::AsciiEscape::empty()) {}

  constexpr Option<u8> next() {
    Option<u8> b = front.next();
    if (b.is_some())
      return b;
    if (!rest.is_empty()) {
      front = ascii::escape_default(rest.get_unchecked(0));
      rest = Slice<const u8>(rest.as_ptr() + 1, rest.len() - 1);
      return front.next();
    }
    return back.next();
  }
  constexpr Option<u8> next_back() {
    Option<u8> b = back.next_back();
    if (b.is_some())
      return b;
    if (!rest.is_empty()) {
      back = ascii::escape_default(rest.get_unchecked(rest.len() - 1));
      rest = Slice<const u8>(rest.as_ptr(), rest.len() - 1);
      return back.next_back();
    }
    return front.next_back();
  }

  // Writes the escaped bytes left, runs of bytes that need no escape at
  // once.
  VELK_EXPORT fmt::Result write_to(fmt::Formatter &f) const;

private:
  Slice<const u8> rest;
  ascii::EscapeDefault front;
  ascii::EscapeDefault back;
};

[[nodiscard]] constexpr EscapeAscii escape_ascii(Slice<const u8> bytes) {
  return EscapeAscii(bytes);
}

} // namespace velk::core::slice

namespace velk::core::fmt {

template <> struct Display<slice::EscapeAscii> {
  static Result fmt(const slice::EscapeAscii &e, Formatter &f) {
    return e.write_to(f);
  }
};
// "EscapeAscii { .. }".
template <> struct Debug<slice::EscapeAscii> {
  static Result fmt(const slice::EscapeAscii &, Formatter &f) {
    return f.write_str("EscapeAscii { .. }");
  }
};

} // namespace velk::core::fmt
