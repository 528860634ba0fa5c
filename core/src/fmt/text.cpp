// Display of characters.
#include "core/src/fmt/text.h"

namespace velk::core::fmt {

Result Display<Char>::fmt(const Char &c, Formatter &f) {
  if (f.width().is_none() && f.precision().is_none())
    return f.write_char(c);
  u8 utf8[4];
  usize n = char_::encode_utf8(c, utf8);
  return f.pad(Str::from_utf8_unchecked(Slice<const u8>(utf8, n)));
}

} // namespace velk::core::fmt
