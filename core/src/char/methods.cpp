// The character escapes and the rendering of case mappings.
#include "core/src/char/methods.h"

#include "core/src/fmt/text.h"
#include "core/src/unicode/printable.h"

namespace velk::core::char_ {

// Chooses the escape of a character and writes it out. The two escape functions pick a CharEscape,
// which holds either a plain character or ready-made text. Direct output sends a plain character
// straight to the formatter, but padding and tuple output need a string, so escape_text first
// encodes it into a buffer owned by its caller.
fmt::Result CaseMappingIter::write_to(fmt::Formatter &f) const {
  for (u8 i = start; i < end; ++i)
    VELK_TRY(f.write_char(chars[i]));
  return Ok();
}

EscapeDebug escape_debug_ext(Char c, EscapeDebugExtArgs args) {
  using escape::CharEscape;
  switch (c.to_u32()) {
  case '\0':
    return EscapeDebug(CharEscape::backslash('0'));
  case '\t':
    return EscapeDebug(CharEscape::backslash('t'));
  case '\r':
    return EscapeDebug(CharEscape::backslash('r'));
  case '\n':
    return EscapeDebug(CharEscape::backslash('n'));
  case '\\':
    return EscapeDebug(CharEscape::backslash('\\'));
  // With its option off, a quote leaves the switch and meets the same tests as an ordinary
  // character.
  case '"':
    if (args.escape_double_quote)
      return EscapeDebug(CharEscape::backslash('"'));
    break;
  case '\'':
    if (args.escape_single_quote)
      return EscapeDebug(CharEscape::backslash('\''));
    break;
  default:
    break;
  }
  // Comes before the printable test, since a combining mark written as itself would attach to the
  // character before it.
  if (args.escape_grapheme_extended && is_grapheme_extended(c))
    return EscapeDebug(CharEscape::unicode(c));
  if (unicode::printable::is_printable(c))
    return EscapeDebug(CharEscape::plain(c));
  return EscapeDebug(CharEscape::unicode(c));
}

EscapeDefault escape_default(Char c) {
  using escape::CharEscape;
  u32 v = c.to_u32();
  switch (v) {
  case '\t':
    return EscapeDefault(CharEscape::backslash('t'));
  case '\r':
    return EscapeDefault(CharEscape::backslash('r'));
  case '\n':
    return EscapeDefault(CharEscape::backslash('n'));
  case '\\':
  case '\'':
  case '"':
    return EscapeDefault(CharEscape::backslash(static_cast<u8>(v)));
  default:
    break;
  }
  // Unlike the debug escape, this one keeps only printable ASCII: U+00E9 takes the unicode form
  // below.
  if (v >= 0x20 && v <= 0x7E)
    return EscapeDefault(CharEscape::ascii(static_cast<u8>(v)));
  return EscapeDefault(CharEscape::unicode(c));
}

} // namespace velk::core::char_

namespace velk::core::char_ {

fmt::Result EscapeDebug::write_to(fmt::Formatter &f) const {
  if (inner.is_plain())
    return f.write_char(inner.plain_char());
  return f.write_str(inner.as_str());
}

} // namespace velk::core::char_

namespace velk::core::fmt {

// The text that is left of `e`; a plain character is encoded into `utf8`.
static Str escape_text(const escape::CharEscape &e, u8 (&utf8)[4]) {
  if (!e.is_plain())
    return e.as_str();
  // The returned Str points into `utf8`, so the buffer must outlive it. The unchecked conversion
  // holds because encode_utf8 writes valid UTF-8 and n covers exactly its bytes.
  usize n = char_::encode_utf8(e.plain_char(), utf8);
  return Str::from_utf8_unchecked(Slice<const u8>(utf8, n));
}

Result Display<char_::EscapeDebug>::fmt(const char_::EscapeDebug &e,
                                        Formatter &f) {
  // Padding and truncation apply to the whole escape as one string; with neither option set, the
  // encoding step is skipped.
  if (f.width().is_some() || f.precision().is_some()) {
    u8 utf8[4];
    return f.pad(escape_text(e.escape(), utf8));
  }
  return e.write_to(f);
}

static Result debug_escape(Str name, const escape::CharEscape &e,
                           Formatter &f) {
  // Declared here so that it lives until the tuple has been written.
  u8 utf8[4];
  return f.debug_tuple_field1_finish(name, escape_text(e, utf8));
}

Result Debug<char_::EscapeDebug>::fmt(const char_::EscapeDebug &e,
                                      Formatter &f) {
  return debug_escape("EscapeDebug", e.escape(), f);
}
Result Debug<char_::EscapeDefault>::fmt(const char_::EscapeDefault &e,
                                        Formatter &f) {
  return debug_escape("EscapeDefault", e.escape(), f);
}
Result Debug<char_::EscapeUnicode>::fmt(const char_::EscapeUnicode &e,
                                        Formatter &f) {
  return debug_escape("EscapeUnicode", e.escape(), f);
}

} // namespace velk::core::fmt
