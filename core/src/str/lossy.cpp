// Splitting bytes into valid and invalid UTF-8, and rendering them.
#include "core/src/str/lossy.h"

#include "core/src/char/methods.h"
#include "core/src/str/validations.h"

namespace velk::core::str::lossy {

// Cuts bytes at each malformed UTF-8 sequence and renders the chunks as one quoted string; the
// renderer calls next() until None, and each call drops the bytes it returned from source.
Option<Utf8Chunk> Utf8Chunks::next() {
  if (source.is_empty())
    return None;
  const u8 *p = source.as_ptr();
  usize n = source.len();
  usize valid_up_to = 0;
  // Stays n if no bad sequence is met, which leaves the last chunk's invalid part empty.
  usize consumed = n;
  while (valid_up_to < n) {
    usize taken;
    usize len =
        validations::sequence_width(p + valid_up_to, n - valid_up_to, &taken);
    if (len == 0) {
      // For bytes 61 FF 62, valid_up_to is 1 and taken is 1, so the next call starts at 62.
      consumed = valid_up_to + taken;
      break;
    }
    valid_up_to += len;
  }
  Utf8Chunk chunk{Str::from_utf8_unchecked(Slice<const u8>(p, valid_up_to)),
                  Slice<const u8>(p + valid_up_to, consumed - valid_up_to)};
  source = Slice<const u8>(p + consumed, n - consumed);
  return Some(chunk);
}

} // namespace velk::core::str::lossy

namespace velk::core::fmt {

static constexpr char HEX_UPPER[] = "0123456789ABCDEF";

Result Debug<str::lossy::Debug>::fmt(const str::lossy::Debug &d, Formatter &f) {
  VELK_TRY(f.write_char(U'"'));
  str::lossy::Utf8Chunks chunks(d.bytes);
  while (Option<str::lossy::Utf8Chunk> chunk = chunks.next()) {
    // Runs of characters that need no escape go out in one write.
    Str valid = chunk->valid;
    usize run = 0;
    str::Chars it = valid.chars();
    usize pos = 0;
    while (Option<Char> c = it.next()) {
      // The iterator is already past c, so next is the offset after c while pos is still its
      // start.
      usize next = valid.len() - it.rest().len();
      char_::EscapeDebug e = char_::escape_debug(*c);
      if (!e.escape().is_plain()) {
        VELK_TRY(f.write_str(valid.substr_unchecked(run, pos)));
        while (Option<Char> ec = e.next())
          VELK_TRY(f.write_char(*ec));
        // The escape replaces the character itself, so the next run must start after it.
        run = next;
      }
      pos = next;
    }
    // Flushes the unescaped tail before the invalid bytes, keeping input order.
    VELK_TRY(f.write_str(valid.substr_unchecked(run, valid.len())));
    for (u8 b : chunk->invalid) {
      const char text[4] = {'\\', 'x', HEX_UPPER[b >> 4], HEX_UPPER[b & 0xF]};
      VELK_TRY(f.write_str(Str(text, 4)));
    }
  }
  return f.write_char(U'"');
}

} // namespace velk::core::fmt
