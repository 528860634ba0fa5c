// The panics of string slicing that went wrong.
#include "core/src/fmt/format_args.h"
#include "core/src/panicking.h"
#include "core/src/str/str.h"

namespace velk::core::str {

// The text shown in slicing panics is cut here, on a character boundary.
static constexpr usize MAX_DISPLAY_LENGTH = 256;

void slice_error_fail(Str s, usize begin, usize end,
                      const panic::Location &location) {
  Str shown = s;
  Str ellipsis = "";
  if (s.len() > MAX_DISPLAY_LENGTH) {
    usize cut = MAX_DISPLAY_LENGTH;
    // Ends at 0 at the latest, which is always a boundary.
    while (!s.is_char_boundary(cut))
      --cut;
    shown = s.substr_unchecked(0, cut);
    ellipsis = "[...]";
  }
  // Bounds come before order, so a range that fails both is reported as out of bounds; begin is
  // named if both ends are.
  if (begin > s.len() || end > s.len()) {
    usize oob = begin > s.len() ? begin : end;
    panicking::panic_fmt(
        fmt::format_args<"byte index {} is out of bounds of `{}`{}">(oob, shown,
                                                                     ellipsis),
        location);
  }
  if (begin > end)
    panicking::panic_fmt(
        fmt::format_args<"begin <= end ({} <= {}) when slicing `{}`{}">(
            begin, end, shown, ellipsis),
        location);
  // Both ends are now in bounds and in order, so a failed slice() check leaves one of them inside
  // a character. With both inside, begin is reported. For "é" sliced at 1 to 2, index is 1,
  // char_start backs up to 0 and char_end is 0 + 2.
  usize index = !s.is_char_boundary(begin) ? begin : end;
  usize char_start = index;
  while (!s.is_char_boundary(char_start))
    --char_start;
  Chars rest = s.substr_unchecked(char_start, s.len()).chars();
  // An index off a boundary is below s.len(), so there is a character here to decode.
  Char c = *rest.next();
  usize char_end = char_start + char_::len_utf8(c);
  panicking::panic_fmt(
      fmt::format_args<
          "byte index {} is not a char boundary; it is inside {:?} (bytes "
          "{}..{}) of `{}`{}">(index, c, char_start, char_end, shown, ellipsis),
      location);
}

namespace traits {
void str_index_overflow_fail(const panic::Location &location) {
  panicking::panic("attempted to index str up to maximum usize", location);
}
} // namespace traits

} // namespace velk::core::str
