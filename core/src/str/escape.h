// The escapes of whole strings: each character through its character
// escape, as characters from either end, or written by Display.
//
//   velk::format<"{}">(str::escape_debug("a\u0301\n")); // "a\u{301}\\n"...
//   auto e = str::escape_default("\t!");
//   e.next_back();                                      // Some('!')
//   e.next();                                           // Some('\\')
#pragma once

#include "core/src/char/char.h"
#include "core/src/char/methods.h"
#include "core/src/escape.h"
#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/str/str.h"

namespace velk::core::str {

namespace detail {

enum class EscapeKind : u8 { Debug, Default, Unicode };

// The escaped characters of a string: the escape begun at each end, and
// the characters between them not yet escaped. Every character but the
// string's first is escaped with `later` options; the first one's escape
// is made at once, with every option on.
class StrEscape {
public:
  StrEscape(Str s, EscapeKind k)
      : rest(s.chars()), front(escape::CharEscape::empty()),
        back(escape::CharEscape::empty()), kind(k) {
    if (kind != EscapeKind::Debug)
      return;
    Option<Char> first = rest.next();
    if (first.is_some())
      front = char_::escape_debug_ext(*first, char_::EscapeDebugExtArgs::all())
                  .escape();
  }

  Option<Char> next() {
    if (Option<Char> c = front.next())
      return c;
    if (Option<Char> c = rest.next()) {
      front = escape_of(*c);
      return front.next();
    }
    return back.next();
  }
  Option<Char> next_back() {
    if (Option<Char> c = back.next_back())
      return c;
    if (Option<Char> c = rest.next_back()) {
      back = escape_of(*c);
      return back.next_back();
    }
    return front.next_back();
  }

  // Writes the characters left, each escape at once.
  VELK_EXPORT fmt::Result write_to(fmt::Formatter &f) const;

private:
  escape::CharEscape escape_of(Char c) const {
    switch (kind) {
    case EscapeKind::Debug:
      return char_::escape_debug_ext(c, {false, true, true}).escape();
    case EscapeKind::Default:
      return char_::escape_default(c).escape();
    case EscapeKind::Unicode:
      break;
    }
    return escape::CharEscape::unicode(c);
  }

  Chars rest;
  escape::CharEscape front;
  escape::CharEscape back;
  EscapeKind kind;
};

} // namespace detail

// The character debug escape of every character, every escape option on,
// except that grapheme extenders after the first character are written as
// themselves (they join the character before them).
class EscapeDebug : public detail::StrEscape {
public:
  explicit EscapeDebug(Str s) : StrEscape(s, detail::EscapeKind::Debug) {}
};
// The character default escape of every character.
class EscapeDefault : public detail::StrEscape {
public:
  explicit EscapeDefault(Str s) : StrEscape(s, detail::EscapeKind::Default) {}
};
// "\u{...}" for every character.
class EscapeUnicode : public detail::StrEscape {
public:
  explicit EscapeUnicode(Str s) : StrEscape(s, detail::EscapeKind::Unicode) {}
};

[[nodiscard]] inline EscapeDebug escape_debug(Str s) { return EscapeDebug(s); }
[[nodiscard]] inline EscapeDefault escape_default(Str s) {
  return EscapeDefault(s);
}
[[nodiscard]] inline EscapeUnicode escape_unicode(Str s) {
  return EscapeUnicode(s);
}

} // namespace velk::core::str

namespace velk::core::fmt {

// The escaped characters not yet taken from either end.
template <> struct Display<str::EscapeDebug> {
  static Result fmt(const str::EscapeDebug &e, Formatter &f) {
    return e.write_to(f);
  }
};
template <> struct Display<str::EscapeDefault> {
  static Result fmt(const str::EscapeDefault &e, Formatter &f) {
    return e.write_to(f);
  }
};
template <> struct Display<str::EscapeUnicode> {
  static Result fmt(const str::EscapeUnicode &e, Formatter &f) {
    return e.write_to(f);
  }
};

} // namespace velk::core::fmt
