// Splitting bytes into valid and invalid UTF-8, and rendering them.
#include "core/src/str/lossy.h"

#include "core/src/char/methods.h"
#include "core/src/str/validations.h"

namespace velk::core::str::lossy {

using validations::is_continuation_byte;

// The byte at k, or 0 past the end: 0 never continues a sequence.
static u8 byte_or_zero(const u8 *p, usize n, usize k) {
  return k < n ? p[k] : u8{0};
}

// The length of the valid sequence at p[i], or 0 when there is none; then
// *taken is the number of bytes accepted before the check failed, at least
// the lead byte.
static usize sequence_at(const u8 *p, usize n, usize i, usize *taken) {
  u8 lead = p[i];
  *taken = 1;
  usize width = validations::utf8_char_width(lead);
  if (width <= 1)
    return width;
  for (usize k = 1; k < width; ++k) {
    u8 b = byte_or_zero(p, n, i + k);
    bool ok = k == 1 && width > 2 ? validations::valid_second_byte(lead, b)
                                  : is_continuation_byte(b);
    if (!ok)
      return 0;
    *taken = k + 1;
  }
  return width;
}

Option<Utf8Chunk> Utf8Chunks::next() {
  if (source.is_empty())
    return None;
  const u8 *p = source.as_ptr();
  usize n = source.len();
  usize valid_up_to = 0;
  usize consumed = n;
  while (valid_up_to < n) {
    usize taken;
    usize len = sequence_at(p, n, valid_up_to, &taken);
    if (len == 0) {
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
      usize next = valid.len() - it.rest().len();
      char_::EscapeDebug e = char_::escape_debug(*c);
      if (!e.escape().is_plain()) {
        VELK_TRY(f.write_str(valid.substr_unchecked(run, pos)));
        while (Option<Char> ec = e.next())
          VELK_TRY(f.write_char(*ec));
        run = next;
      }
      pos = next;
    }
    VELK_TRY(f.write_str(valid.substr_unchecked(run, valid.len())));
    for (u8 b : chunk->invalid) {
      const char text[4] = {'\\', 'x', HEX_UPPER[b >> 4], HEX_UPPER[b & 0xF]};
      VELK_TRY(f.write_str(Str(text, 4)));
    }
  }
  return f.write_char(U'"');
}

} // namespace velk::core::fmt
