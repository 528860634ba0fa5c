// The renderings of byte strings.
#include "core/src/bstr.h"

#include "core/src/ascii.h"
#include "core/src/char/methods.h"
#include "core/src/str/count.h"
#include "core/src/str/lossy.h"

namespace velk::core::fmt {

using str::lossy::Utf8Chunk;
using str::lossy::Utf8Chunks;

// Both renderings walk the bytes as Utf8Chunks, handling in each chunk the valid run first and
// then the invalid bytes, which may be empty. Debug escapes both parts between quotes, while
// Display copies the valid runs and puts one replacement character for each non-empty invalid
// part. An alignment makes Display walk the bytes twice, first to count characters, then to write.
Result Debug<bstr::ByteStr>::fmt(const bstr::ByteStr &s, Formatter &f) {
  VELK_TRY(f.write_char(U'"'));
  Utf8Chunks chunks(s.as_bytes());
  while (Option<Utf8Chunk> chunk = chunks.next()) {
    str::Chars it = chunk->valid.chars();
    while (Option<Char> c = it.next()) {
      u32 v = c->to_u32();
      // Tested before the ASCII branch, whose escape would give NUL as "\x00".
      if (v == 0) {
        VELK_TRY(f.write_str("\\0"));
      } else if (v < 0x80) {
        VELK_TRY(
            f.write_str(ascii::escape_default(static_cast<u8>(v)).as_str()));
      } else {
        VELK_TRY(char_::escape_debug(*c).write_to(f));
      }
    }
    for (u8 b : chunk->invalid)
      VELK_TRY(f.write_str(ascii::escape_default(b).as_str()));
  }
  return f.write_char(U'"');
}

static Result write_lossy(Slice<const u8> bytes, Formatter &f) {
  Utf8Chunks chunks(bytes);
  while (Option<Utf8Chunk> chunk = chunks.next()) {
    VELK_TRY(f.write_str(chunk->valid));
    if (!chunk->invalid.is_empty())
      VELK_TRY(f.write_char(char_::REPLACEMENT_CHARACTER));
  }
  return Ok();
}

Result Display<bstr::ByteStr>::fmt(const bstr::ByteStr &s, Formatter &f) {
  Option<Alignment> align = f.align();
  if (align.is_none())
    return write_lossy(s.as_bytes(), f);
  usize chars = 0;
  Utf8Chunks chunks(s.as_bytes());
  while (Option<Utf8Chunk> chunk = chunks.next()) {
    chars += chunk->valid.chars().count();
    // Must count as write_lossy writes, or the padding comes out wrong.
    chars += chunk->invalid.is_empty() ? 0 : 1;
  }
  usize width = f.width().is_some() ? *f.width() : 0;
  // The comparison keeps the unsigned subtraction from wrapping when the text exceeds the width.
  usize padding = width > chars ? width - chars : 0;
  // Width 8 with 3 characters leaves 5 fills; centred, 2 go before and 3 after.
  usize before = *align == Alignment::Left    ? 0
                 : *align == Alignment::Right ? padding
                                              : padding / 2;
  // Each fill character is rendered on its own, without the options.
  Char fill = f.fill();
  for (usize i = 0; i < before; ++i)
    VELK_TRY(f.write_char(fill));
  VELK_TRY(write_lossy(s.as_bytes(), f));
  for (usize i = before; i < padding; ++i)
    VELK_TRY(f.write_char(fill));
  return Ok();
}

} // namespace velk::core::fmt
