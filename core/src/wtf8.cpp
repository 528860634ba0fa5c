// Surrogates in WTF-8, its renderings and its slicing panic.
#include "core/src/wtf8.h"

#include "core/src/char/methods.h"
#include "core/src/fmt/format_args.h"
#include "core/src/panicking.h"

namespace velk::core::wtf8 {

// A surrogate is ED followed by A0-BF and a continuation byte; ED with a
// second byte below A0 is an ordinary character.
static constexpr u8 SURROGATE_LEAD = 0xED;
static constexpr u8 SURROGATE_SECOND_MIN = 0xA0;

// Steps from lead byte to lead byte by sequence length, so a continuation byte is never taken for
// a lead. The bytes after a lead are read without a bounds check, which relies on well-formed
// WTF-8 and on `pos` being a boundary.
Option<Surrogate> Wtf8::next_surrogate(usize pos) const {
  const u8 *p = bytes.as_ptr();
  usize n = bytes.len();
  while (pos < n) {
    u8 b = p[pos];
    if (b < 0x80) {
      ++pos;
    } else if (b < 0xE0) {
      pos += 2;
    } else if (b == SURROGATE_LEAD && p[pos + 1] >= SURROGATE_SECOND_MIN) {
      // The lead contributes 0xD000 and the other two bytes six bits each: ED A0 80 gives 0xD000 |
      // 0x800 | 0 = 0xD800.
      u16 code = static_cast<u16>(0xD000 | ((p[pos + 1] & 0x3F) << 6) |
                                  (p[pos + 2] & 0x3F));
      return Some(Surrogate{pos, code});
    } else if (b < 0xF0) {
      pos += 3;
    } else {
      pos += 4;
    }
  }
  return None;
}

void slice_error_fail(Wtf8 s, usize begin, usize end,
                      const panic::Location &loc) {
  // Tested first, so a range that is both reversed and off a boundary gets this message.
  if (begin > end)
    panicking::panic("assertion failed: begin <= end", loc);
  // The text is rendered by the Display below, so its surrogates appear as U+FFFD in the message.
  panicking::panic_fmt(
      fmt::format_args<
          "index {} and/or {} in `{}` do not lie on character boundary">(
          begin, end, s),
      loc);
}

} // namespace velk::core::wtf8

namespace velk::core::fmt {

using wtf8::Surrogate;

Result Display<wtf8::Wtf8>::fmt(const wtf8::Wtf8 &s, Formatter &f) {
  Option<Surrogate> sur = s.next_surrogate(0);
  Slice<const u8> b = s.as_bytes();
  if (sur.is_none())
    return f.pad(Str::from_utf8_unchecked(b));
  usize pos = 0;
  while (sur.is_some()) {
    // The stretch between surrogates is plain UTF-8, as the unchecked conversion requires; it is
    // empty when two surrogates are adjacent.
    VELK_TRY(f.write_str(Str::from_utf8_unchecked(b.subslice(pos, sur->at))));
    VELK_TRY(f.write_char(char_::REPLACEMENT_CHARACTER));
    // Skips the three surrogate bytes: for 61 ED A0 80 62, `at` is 1 and the tail starts at 4.
    pos = sur->at + 3;
    sur = s.next_surrogate(pos);
  }
  return f.write_str(Str::from_utf8_unchecked(b.subslice(pos, b.len())));
}

// Text without surrogates, escaped as byte strings are.
static Result write_escaped(Str text, Formatter &f) {
  str::Chars it = text.chars();
  while (Option<Char> c = it.next()) {
    char_::EscapeDebug e = char_::escape_debug(*c);
    while (Option<Char> ec = e.next())
      VELK_TRY(f.write_char(*ec));
  }
  return Ok();
}

Result Debug<wtf8::Wtf8>::fmt(const wtf8::Wtf8 &s, Formatter &f) {
  Slice<const u8> b = s.as_bytes();
  VELK_TRY(f.write_char(U'"'));
  usize pos = 0;
  for (Option<Surrogate> sur = s.next_surrogate(0); sur.is_some();
       sur = s.next_surrogate(pos)) {
    VELK_TRY(
        write_escaped(Str::from_utf8_unchecked(b.subslice(pos, sur->at)), f));
    // Written directly, because a surrogate cannot pass through `write_escaped` as part of a Str.
    VELK_TRY(velk::write<"\\u{{{:x}}}">(f, sur->code));
    pos = sur->at + 3;
  }
  VELK_TRY(
      write_escaped(Str::from_utf8_unchecked(b.subslice(pos, b.len())), f));
  return f.write_char(U'"');
}

// Pads to at least four digits: 0x41 gives U+0041, 0x1F600 gives U+1F600.
Result Debug<wtf8::CodePoint>::fmt(const wtf8::CodePoint &c, Formatter &f) {
  return velk::write<"U+{:04X}">(f, c.to_u32());
}

} // namespace velk::core::fmt
