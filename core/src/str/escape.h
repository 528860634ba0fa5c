// The escapes of whole strings: each character through its character
// escape.
//
//   velk::format<"{}">(str::escape_debug("a\u0301\n")); // "a\u{301}\\n"...
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/str/str.h"

namespace velk::core::str {

// The character debug escape of every character, every escape option on,
// except that grapheme extenders after the first character are written as
// themselves (they join the character before them).
struct EscapeDebug {
  Str s;
};
// The character default escape of every character.
struct EscapeDefault {
  Str s;
};
// "\u{...}" for every character.
struct EscapeUnicode {
  Str s;
};

[[nodiscard]] constexpr EscapeDebug escape_debug(Str s) { return {s}; }
[[nodiscard]] constexpr EscapeDefault escape_default(Str s) { return {s}; }
[[nodiscard]] constexpr EscapeUnicode escape_unicode(Str s) { return {s}; }

} // namespace velk::core::str

namespace velk::core::fmt {

template <> struct Display<str::EscapeDebug> {
  VELK_EXPORT static Result fmt(const str::EscapeDebug &e, Formatter &f);
};
template <> struct Display<str::EscapeDefault> {
  VELK_EXPORT static Result fmt(const str::EscapeDefault &e, Formatter &f);
};
template <> struct Display<str::EscapeUnicode> {
  VELK_EXPORT static Result fmt(const str::EscapeUnicode &e, Formatter &f);
};

} // namespace velk::core::fmt
