// Rendering of the string escapes.
#include "core/src/str/escape.h"

namespace velk::core::str::detail {

// Writes a partly consumed string escape in text order: the begun front, the untouched middle, the
// begun back.
static fmt::Result write_escape(const escape::CharEscape &e,
                                fmt::Formatter &f) {
  return char_::EscapeDebug(e).write_to(f);
}

fmt::Result StrEscape::write_to(fmt::Formatter &f) const {
  VELK_TRY(write_escape(front, f));
  // Iterates over a copy, because this const method must not consume rest.
  Chars it = rest;
  while (Option<Char> c = it.next())
    VELK_TRY(write_escape(escape_of(*c), f));
  return write_escape(back, f);
}

} // namespace velk::core::str::detail
