// Display of characters; Debug of string views and characters.
#include "core/src/fmt/text.h"

#include "core/src/char/methods.h"
#include "core/src/str/validations.h"

namespace velk::core::fmt {

Result Display<Char>::fmt(const Char &c, Formatter &f) {
  if (f.width().is_none() && f.precision().is_none())
    return f.write_char(c);
  u8 utf8[4];
  usize n = char_::encode_utf8(c, utf8);
  return f.pad(Str::from_utf8_unchecked(Slice<const u8>(utf8, n)));
}

// Tests a byte, not a character: every byte of a multi-byte UTF-8 sequence is 0x80 or above, so it
// fails here and the character gets decoded.
static bool plain_in_str(u8 b) {
  return b >= 0x20 && b <= 0x7E && b != '"' && b != '\\';
}

// Text in [run, i) is scanned but not yet written. For a"b the quote at i = 1 flushes a, writes
// its escape and sets run to 2; the final write sends b.
Result Debug<Str>::fmt(const Str &s, Formatter &f) {
  constexpr char_::EscapeDebugExtArgs ARGS{true, false, true};
  VELK_TRY(f.write_char(U'"'));
  const u8 *p = s.as_bytes().as_ptr();
  usize n = s.len();
  usize run = 0;
  usize i = 0;
  while (i < n) {
    if (plain_in_str(p[i])) {
      ++i;
      continue;
    }
    str::validations::ByteIter it{p + i, p + n};
    Char c = char_::from_u32_unchecked(*str::validations::next_code_point(it));
    usize next = static_cast<usize>(it.ptr - p);
    char_::EscapeDebug e = char_::escape_debug_ext(c, ARGS);
    // A character whose escape is itself, as for many non-ASCII letters, stays in the pending run
    // and is copied with its neighbours.
    if (!e.escape().is_plain()) {
      VELK_TRY(f.write_str(s.substr_unchecked(run, i)));
      VELK_TRY(f.write_str(e.escape().as_str()));
      run = next;
    }
    i = next;
  }
  VELK_TRY(f.write_str(s.substr_unchecked(run, n)));
  return f.write_char(U'"');
}

Result Debug<Char>::fmt(const Char &c, Formatter &f) {
  constexpr char_::EscapeDebugExtArgs ARGS{true, true, false};
  VELK_TRY(f.write_char(U'\''));
  VELK_TRY(char_::escape_debug_ext(c, ARGS).write_to(f));
  return f.write_char(U'\'');
}

} // namespace velk::core::fmt
