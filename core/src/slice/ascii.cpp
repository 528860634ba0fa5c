// Rendering of the byte-view ASCII escape.
#include "core/src/slice/ascii.h"

#include "core/src/str/str.h"

namespace velk::core::slice {

// Writes what an escape iterator has left without advancing it: the partly consumed front escape,
// the untouched middle bytes, then the back escape.
static bool needs_escape(u8 b) {
  return b < 0x20 || b > 0x7E || b == '"' || b == '\'' || b == '\\';
}

fmt::Result EscapeAscii::write_to(fmt::Formatter &f) const {
  VELK_TRY(f.write_str(front.as_str()));
  const u8 *p = rest.as_ptr();
  usize n = rest.len();
  usize run = 0;
  for (usize i = 0; i < n; ++i) {
    if (!needs_escape(p[i]))
      continue;
    // A run holds only bytes 0x20 to 0x7E, hence valid UTF-8; for `ab\n`, `ab` goes out whole at i
    // = 2.
    if (i > run)
      VELK_TRY(f.write_str(
          Str::from_utf8_unchecked(Slice<const u8>(p + run, i - run))));
    VELK_TRY(f.write_str(ascii::escape_default(p[i]).as_str()));
    run = i + 1;
  }
  if (n > run)
    VELK_TRY(f.write_str(
        Str::from_utf8_unchecked(Slice<const u8>(p + run, n - run))));
  return f.write_str(back.as_str());
}

} // namespace velk::core::slice
