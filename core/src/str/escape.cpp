// Rendering of the string escapes.
#include "core/src/str/escape.h"

#include "core/src/char/methods.h"

namespace velk::core::fmt {

Result Display<str::EscapeDebug>::fmt(const str::EscapeDebug &e, Formatter &f) {
  str::Chars it = e.s.chars();
  char_::EscapeDebugExtArgs args = char_::EscapeDebugExtArgs::all();
  while (Option<Char> c = it.next()) {
    VELK_TRY(
        Display<char_::EscapeDebug>::fmt(char_::escape_debug_ext(*c, args), f));
    args.escape_grapheme_extended = false;
  }
  return Ok();
}

Result Display<str::EscapeDefault>::fmt(const str::EscapeDefault &e,
                                        Formatter &f) {
  str::Chars it = e.s.chars();
  while (Option<Char> c = it.next())
    VELK_TRY(f.write_str(char_::escape_default(*c).escape().as_str()));
  return Ok();
}

Result Display<str::EscapeUnicode>::fmt(const str::EscapeUnicode &e,
                                        Formatter &f) {
  str::Chars it = e.s.chars();
  while (Option<Char> c = it.next())
    VELK_TRY(f.write_str(char_::escape_unicode(*c).escape().as_str()));
  return Ok();
}

} // namespace velk::core::fmt
