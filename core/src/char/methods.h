// The Unicode operations of characters: property tests, case mapping and
// the escapes used by debug output.
//
//   char_::is_alphabetic(U'\u00E9');          // true
//   for (auto it = char_::to_uppercase(U'\u00DF'); auto c = it.next();)
//     out.push(*c);                           // "SS"
//   velk::format<"{}">(char_::escape_debug(U'\n')); // "\\n"
#pragma once

#include "core/src/char/char.h"
#include "core/src/escape.h"
#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/unicode/unicode_data.h"

namespace velk::core::char_ {

// ASCII is decided by comparisons here; the tables answer above it.
[[nodiscard]] constexpr bool is_ascii(Char c) { return c.to_u32() < 0x80; }

// Derived property Alphabetic.
[[nodiscard]] inline bool is_alphabetic(Char c) {
  u32 v = c.to_u32();
  if ((v | 0x20) >= 'a' && (v | 0x20) <= 'z')
    return true;
  return v >= 0x80 && unicode::unicode_data::alphabetic::lookup_slow(c);
}
// Derived property Lowercase.
[[nodiscard]] inline bool is_lowercase(Char c) {
  u32 v = c.to_u32();
  if (v < 0x80)
    return v >= 'a' && v <= 'z';
  return unicode::unicode_data::lowercase::lookup(c);
}
// Derived property Uppercase.
[[nodiscard]] inline bool is_uppercase(Char c) {
  u32 v = c.to_u32();
  if (v < 0x80)
    return v >= 'A' && v <= 'Z';
  return unicode::unicode_data::uppercase::lookup(c);
}
// Property White_Space.
[[nodiscard]] inline bool is_whitespace(Char c) {
  u32 v = c.to_u32();
  if (v < 0x80)
    return v == ' ' || (v >= 0x09 && v <= 0x0D);
  return unicode::unicode_data::white_space::lookup(c);
}
// General categories Nd, Nl and No.
[[nodiscard]] inline bool is_numeric(Char c) {
  u32 v = c.to_u32();
  if (v < 0x80)
    return v >= '0' && v <= '9';
  return unicode::unicode_data::n::lookup_slow(c);
}
[[nodiscard]] inline bool is_alphanumeric(Char c) {
  return is_alphabetic(c) || is_numeric(c);
}
// Derived property Cased.
[[nodiscard]] inline bool is_cased(Char c) {
  u32 v = c.to_u32();
  if (v < 0x80)
    return (v | 0x20) >= 'a' && (v | 0x20) <= 'z';
  return v >= 0xAA && unicode::unicode_data::cased::lookup_slow(c);
}
// Derived property Case_Ignorable.
[[nodiscard]] inline bool is_case_ignorable(Char c) {
  u32 v = c.to_u32();
  if (v < 0x80)
    return v == '\'' || v == '.' || v == ':' || v == '^' || v == '`';
  return v >= 0xA8 && unicode::unicode_data::case_ignorable::lookup_slow(c);
}
// Derived property Grapheme_Extend.
[[nodiscard]] inline bool is_grapheme_extended(Char c) {
  return c.to_u32() >= 0x300 &&
         unicode::unicode_data::grapheme_extend::lookup_slow(c);
}

// The characters of one case mapping, one to three, from either end.
class CaseMappingIter {
public:
  explicit constexpr CaseMappingIter(
      unicode::unicode_data::conversions::CaseMapping m)
      : chars{m.chars[0], m.chars[1], m.chars[2]}, start(0),
        end(m.chars[1] == U'\0'   ? 1
            : m.chars[2] == U'\0' ? 2
                                  : 3) {}

  constexpr Option<Char> next() {
    if (start == end)
      return None;
    return Some(chars[start++]);
  }
  constexpr Option<Char> next_back() {
    if (start == end)
      return None;
    return Some(chars[--end]);
  }
  // Characters left.
  [[nodiscard]] constexpr usize len() const { return end - start; }
  [[nodiscard]] constexpr usize count() const { return len(); }
  // The last character left, consuming the iterator.
  constexpr Option<Char> last() {
    if (start == end)
      return None;
    Char c = chars[end - 1];
    start = end;
    return Some(c);
  }
  // Skips n characters and returns the next one.
  constexpr Option<Char> nth(usize n) {
    if (n >= len()) {
      start = end;
      return None;
    }
    start = static_cast<u8>(start + n);
    return next();
  }
  constexpr Option<Char> nth_back(usize n) {
    if (n >= len()) {
      start = end;
      return None;
    }
    end = static_cast<u8>(end - n);
    return next_back();
  }

  // Writes the characters left, each with write_char.
  VELK_EXPORT fmt::Result write_to(fmt::Formatter &f) const;

private:
  Char chars[3];
  u8 start;
  u8 end;
};

// The lower or upper case of a character, as an iterator of characters.
class ToLowercase : public CaseMappingIter {
public:
  using CaseMappingIter::CaseMappingIter;
};
class ToUppercase : public CaseMappingIter {
public:
  using CaseMappingIter::CaseMappingIter;
};

[[nodiscard]] inline ToLowercase to_lowercase(Char c) {
  return ToLowercase(unicode::unicode_data::conversions::to_lower(c));
}
[[nodiscard]] inline ToUppercase to_uppercase(Char c) {
  return ToUppercase(unicode::unicode_data::conversions::to_upper(c));
}

// Which characters the debug escape escapes beyond the ones it always does.
struct EscapeDebugExtArgs {
  bool escape_grapheme_extended;
  bool escape_single_quote;
  bool escape_double_quote;

  static constexpr EscapeDebugExtArgs all() { return {true, true, true}; }
};

// The characters of one escape, from either end; Display writes them.
class EscapeDebug {
public:
  explicit constexpr EscapeDebug(escape::CharEscape e) : inner(e) {}
  constexpr Option<Char> next() { return inner.next(); }
  constexpr Option<Char> next_back() { return inner.next_back(); }
  [[nodiscard]] constexpr usize len() const { return inner.len(); }
  [[nodiscard]] constexpr const escape::CharEscape &escape() const {
    return inner;
  }
  // Writes the text that is left without padding: a plain character with
  // `write_char`, an escape sequence with one `write_str`.
  VELK_EXPORT fmt::Result write_to(fmt::Formatter &f) const;

private:
  escape::CharEscape inner;
};
class EscapeDefault : public EscapeDebug {
public:
  using EscapeDebug::EscapeDebug;
};
class EscapeUnicode : public EscapeDebug {
public:
  using EscapeDebug::EscapeDebug;
};

// The debug escape: "\0", "\t", "\n", "\r", "\\", the quotes as the options
// say, grapheme extenders as "\u{...}" when that option is on, other
// printable characters as themselves, everything else as "\u{...}".
[[nodiscard]] VELK_EXPORT EscapeDebug escape_debug_ext(Char c,
                                                       EscapeDebugExtArgs args);
[[nodiscard]] inline EscapeDebug escape_debug(Char c) {
  return escape_debug_ext(c, EscapeDebugExtArgs::all());
}
// "\t", "\r", "\n", the backslash and both quotes behind a backslash,
// 0x20-0x7E as themselves, everything else as "\u{...}".
[[nodiscard]] VELK_EXPORT EscapeDefault escape_default(Char c);
// Always "\u{...}".
[[nodiscard]] inline EscapeUnicode escape_unicode(Char c) {
  return EscapeUnicode(escape::CharEscape::unicode(c));
}

} // namespace velk::core::char_

namespace velk::core::fmt {

// The escaped text that is left, padded and truncated like a string.
template <> struct Display<char_::EscapeDebug> {
  VELK_EXPORT static Result fmt(const char_::EscapeDebug &e, Formatter &f);
};
// The tuple 'EscapeDebug("\\n")' around the text that is left.
template <> struct Debug<char_::EscapeDebug> {
  VELK_EXPORT static Result fmt(const char_::EscapeDebug &e, Formatter &f);
};
template <> struct Debug<char_::EscapeDefault> {
  VELK_EXPORT static Result fmt(const char_::EscapeDefault &e, Formatter &f);
};
template <> struct Debug<char_::EscapeUnicode> {
  VELK_EXPORT static Result fmt(const char_::EscapeUnicode &e, Formatter &f);
};
template <> struct Display<char_::EscapeDefault> {
  static Result fmt(const char_::EscapeDefault &e, Formatter &f) {
    return Display<char_::EscapeDebug>::fmt(e, f);
  }
};
template <> struct Display<char_::EscapeUnicode> {
  static Result fmt(const char_::EscapeUnicode &e, Formatter &f) {
    return Display<char_::EscapeDebug>::fmt(e, f);
  }
};
// The characters of the mapping.
template <> struct Display<char_::ToLowercase> {
  static Result fmt(const char_::ToLowercase &m, Formatter &f) {
    return m.write_to(f);
  }
};
template <> struct Display<char_::ToUppercase> {
  static Result fmt(const char_::ToUppercase &m, Formatter &f) {
    return m.write_to(f);
  }
};

} // namespace velk::core::fmt
