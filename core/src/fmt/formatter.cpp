// The padding operations of `Formatter` and the default sink operations.
#include "core/src/fmt/formatter.h"

#include "core/src/fmt/spare_put.h"
#include "core/src/macros/attributes.h"
#include "core/src/mem/copy_short.h"
#include "core/src/str/count.h"
#include "core/src/str/validations.h"

namespace velk::core::fmt {

// Below this length a byte loop beats the word-at-a-time counter.
static constexpr usize WORD_COUNT_THRESHOLD = 32;

// Flag bits that survive when zero padding takes over fill and alignment:
// the sign, alternate, zero-pad, debug-hex and presence bits, and bit 31.
static constexpr u32 KEPT_FOR_ZERO_PAD = 0x1FE0'0000 | flags::ALWAYS_SET;
static constexpr u32 ZERO_PAD_FLAGS = u32{'0'} | flags::ALIGN_RIGHT;

static usize char_count(Str s) {
  if (s.len() < WORD_COUNT_THRESHOLD)
    return str::count::char_count_general_case(s);
  return str::count::do_count_chars(s);
}

// The byte length of the first `max_chars` characters of s, stepping by lead
// bytes only, and how many characters that is. Clamped to the end of s so
// that a truncated last sequence cannot step past it.
struct Prefix {
  usize bytes;
  usize chars;
};
static Prefix char_prefix(Str s, usize max_chars) {
  usize i = 0;
  usize taken = 0;
  while (taken < max_chars && i < s.len()) {
    i += str::validations::char_width_in_text(s.byte(i));
    ++taken;
  }
  return Prefix{i < s.len() ? i : s.len(), taken};
}

Result default_write_char(Write sink, Char c) {
  u8 utf8[4];
  usize n = char_::encode_utf8(c, utf8);
  return sink.write_str(Str::from_utf8_unchecked(Slice<const u8>(utf8, n)));
}

Result default_write_fmt(Write sink, const Arguments &args) {
  return core::fmt::write(sink, args);
}

// A collecting sink forwards each operation to the `Write` it wraps.
static Result collecting_write_str(void *self, Str s) {
  return static_cast<Write *>(self)->write_str(s);
}
static Result collecting_write_char(void *self, Char c) {
  return static_cast<Write *>(self)->write_char(c);
}
static Result collecting_write_fmt(void *self, const Arguments &args) {
  return static_cast<Write *>(self)->write_fmt(args);
}

const WriteVTable COLLECTING_VTABLE = {
    &collecting_write_str, &collecting_write_char, &collecting_write_fmt};

// Lent room takes a text that fits in place; the rest goes to the sink as
// the same call.
static Result spare_write_str(void *self, Str s) {
  return detail::put_str(Write{self, &SPARE_VTABLE}, s);
}
static Result spare_write_char(void *self, Char c) {
  return detail::put_char(Write{self, &SPARE_VTABLE}, c);
}
static Result spare_write_fmt(void *self, const Arguments &args) {
  return core::fmt::write(Write{self, &SPARE_VTABLE}, args);
}

const WriteVTable SPARE_VTABLE = {&spare_write_str, &spare_write_char,
                                  &spare_write_fmt};

Result Formatter::write_fill(u16 count) {
  if (count == 0)
    return Ok();
  if (buf.vtable == &SPARE_VTABLE) {
    // The usual fill, an ASCII character that fits, in one store.
    Spare &spare = *static_cast<Spare *>(buf.self);
    u32 c = fill().to_u32();
    if (VELK_LIKELY(c < 0x80 && count < spare.room)) {
      mem::fill_short(spare.pos, static_cast<u8>(c), count);
      spare.pos += count;
      spare.room -= count;
      return Ok();
    }
    return write_fill_spare(count);
  }
  if (buf.vtable == &COLLECTING_VTABLE)
    return write_fill_runs(count);
  Char c = fill();
  for (u16 i = 0; i < count; ++i)
    VELK_TRY(buf.write_char(c));
  return Ok();
}

// The longest run written at once, in bytes.
static constexpr usize FILL_RUN = 64;

Result Formatter::write_fill_runs(u16 count) {
  u8 run[FILL_RUN];
  u8 utf8[4];
  usize width = char_::encode_utf8(fill(), utf8);
  usize per_run = FILL_RUN / width;
  usize chars = count < per_run ? count : per_run;
  if (width == 1) {
    __builtin_memset(run, utf8[0], chars);
  } else {
    for (usize i = 0; i < chars; ++i)
      __builtin_memcpy(run + i * width, utf8, width);
  }
  for (usize left = count; left > 0;) {
    usize n = left < chars ? left : chars;
    VELK_TRY(buf.write_str(
        Str::from_utf8_unchecked(Slice<const u8>(run, n * width))));
    left -= n;
  }
  return Ok();
}

// As many whole characters as fit go in place at once; a character that
// does not fit goes to the sink as the write_char it would have had, after
// which the sink lends its room again. So a sink that grows or flushes sees
// exactly the calls of one write_char per character up to that point.
Result Formatter::write_fill_spare(u16 count) {
  Spare &spare = *static_cast<Spare *>(buf.self);
  Char c = fill();
  u8 utf8[4];
  usize width = 1;
  if (c.to_u32() < 0x80)
    utf8[0] = static_cast<u8>(c.to_u32());
  else
    width = char_::encode_utf8(c, utf8);
  usize left = count;
  while (left > 0) {
    usize fit = spare.room > 0 ? spare.room - 1 : 0;
    if (width > 1)
      fit /= width;
    if (fit == 0) {
      VELK_TRY(spare.overflow.write_char(c));
      --left;
      continue;
    }
    usize n = left < fit ? left : fit;
    if (width == 1) {
      mem::fill_short(spare.pos, utf8[0], n);
    } else {
      for (usize i = 0; i < n; ++i)
        __builtin_memcpy(spare.pos + i * width, utf8, width);
    }
    spare.pos += n * width;
    spare.room -= n * width;
    left -= n;
  }
  return Ok();
}

u16 Formatter::padding_before(u16 padding, Alignment fallback) const {
  Option<Alignment> a = align();
  switch (a.is_some() ? *a : fallback) {
  case Alignment::Left:
    return 0;
  case Alignment::Right:
    return padding;
  case Alignment::Center:
    return padding / 2;
  }
  return 0;
}

Result Formatter::pad(Str s) {
  if ((opts.flags & (flags::WIDTH | flags::PRECISION)) == 0)
    return detail::put_str(buf, s);

  usize chars;
  if (opts.flags & flags::PRECISION) {
    Prefix kept = char_prefix(s, opts.precision);
    s = s.substr_unchecked(0, kept.bytes);
    chars = kept.chars;
  } else {
    chars = char_count(s);
  }
  if (chars >= opts.width)
    return detail::put_str(buf, s);

  u16 padding = static_cast<u16>(opts.width - chars);
  u16 before = padding_before(padding, Alignment::Left);
  VELK_TRY(write_fill(before));
  VELK_TRY(detail::put_str(buf, s));
  return write_fill(static_cast<u16>(padding - before));
}

// No sign: a character value that is never written as one.
static constexpr Char NO_SIGN = U'\0';

static Result write_sign_and_prefix(Write sink, Char sign, Str prefix,
                                    bool with_prefix) {
  if (sign != NO_SIGN)
    VELK_TRY(detail::put_char(sink, sign));
  if (with_prefix)
    return detail::put_str(sink, prefix);
  return Ok();
}

// Prefixes are a couple of bytes, so the byte loop of char_count is kept in
// line here rather than called.
static usize prefix_char_count(Str prefix) {
  if (prefix.len() >= WORD_COUNT_THRESHOLD)
    return str::count::do_count_chars(prefix);
  usize n = 0;
  for (usize i = 0; i < prefix.len(); ++i)
    n += str::validations::is_continuation_byte(prefix.byte(i)) ? 0 : 1;
  return n;
}

Result Formatter::pad_integral(bool is_nonnegative, Str prefix, Str digits) {
  Char sign = NO_SIGN;
  if (!is_nonnegative)
    sign = '-';
  else if (sign_plus())
    sign = '+';
  usize total = digits.len() + (sign != NO_SIGN ? 1 : 0);
  bool with_prefix = alternate();
  if (with_prefix)
    total += prefix_char_count(prefix);

  // The common case, no padding, writes straight to the sink.
  if (VELK_UNLIKELY(total < opts.width))
    return pad_integral_padded(sign, prefix, with_prefix, digits,
                               static_cast<u16>(opts.width - total));
  if (sign != NO_SIGN)
    VELK_TRY(detail::put_char(buf, sign));
  if (with_prefix)
    VELK_TRY(detail::put_str(buf, prefix));
  return detail::put_str(buf, digits);
}

Result Formatter::pad_integral_padded(Char sign, Str prefix, bool with_prefix,
                                      Str digits, u16 padding) {
  if (sign_aware_zero_pad()) {
    FormattingOptions saved = opts;
    opts.flags = (opts.flags & KEPT_FOR_ZERO_PAD) | ZERO_PAD_FLAGS;
    VELK_TRY(write_sign_and_prefix(buf, sign, prefix, with_prefix));
    VELK_TRY(write_fill(padding));
    VELK_TRY(detail::put_str(buf, digits));
    opts = saved;
    return Ok();
  }

  u16 before = padding_before(padding, Alignment::Right);
  VELK_TRY(write_fill(before));
  VELK_TRY(write_sign_and_prefix(buf, sign, prefix, with_prefix));
  VELK_TRY(detail::put_str(buf, digits));
  return write_fill(static_cast<u16>(padding - before));
}

Result Formatter::pad_formatted_parts(const FormattedParts &parts) {
  if (opts.width == 0)
    return write_formatted_parts(buf, parts);

  FormattingOptions saved = opts;
  FormattedParts rest = parts;
  usize width = opts.width;
  if (sign_aware_zero_pad()) {
    VELK_TRY(detail::put_str(buf, rest.sign));
    width = width > rest.sign.len() ? width - rest.sign.len() : 0;
    rest.sign = Str();
    opts.flags = (opts.flags & KEPT_FOR_ZERO_PAD) | ZERO_PAD_FLAGS;
  }

  usize len = rest.len();
  if (len >= width) {
    VELK_TRY(write_formatted_parts(buf, rest));
  } else {
    u16 padding = static_cast<u16>(width - len);
    u16 before = padding_before(padding, Alignment::Right);
    VELK_TRY(write_fill(before));
    VELK_TRY(write_formatted_parts(buf, rest));
    VELK_TRY(write_fill(static_cast<u16>(padding - before)));
  }
  opts = saved;
  return Ok();
}

static constexpr usize ZERO_CHUNK = 64;
static constexpr char ZEROES[ZERO_CHUNK + 1] =
    "0000000000000000000000000000000000000000000000000000000000000000";

static constexpr usize MAX_NUM_DIGITS = 5;

// The longest rendering a collecting sink receives in one piece; longer
// ones (large exact precisions) go part by part.
static constexpr usize WHOLE_RENDERING = 512;

// Renders `parts` into `out`, which has room for parts.len() bytes.
static usize render_parts(u8 *out, const FormattedParts &parts) {
  usize n = parts.sign.len();
  if (n > 0)
    __builtin_memcpy(out, parts.sign.as_ptr(), n);
  for (const FormatPart &part : parts.parts) {
    switch (part.tag) {
    case FormatPartTag::Zero:
      __builtin_memset(out + n, '0', part.zeros);
      n += part.zeros;
      break;
    case FormatPartTag::Num: {
      usize len = FormatPart::num_digits(part.num);
      u16 v = part.num;
      for (usize i = len; i > 0; --i) {
        out[n + i - 1] = static_cast<u8>('0' + v % 10);
        v = static_cast<u16>(v / 10);
      }
      n += len;
      break;
    }
    case FormatPartTag::Copy:
      if (part.copy.len > 0)
        __builtin_memcpy(out + n, part.copy.ptr, part.copy.len);
      n += part.copy.len;
      break;
    }
  }
  return n;
}

// A sink that only collects bytes cannot tell one write from several, so
// it gets the whole rendering at once.
[[gnu::noinline]] static Result write_whole(Write sink,
                                            const FormattedParts &parts) {
  u8 out[WHOLE_RENDERING];
  usize n = render_parts(out, parts);
  return sink.write_str(Str::from_utf8_unchecked(Slice<const u8>(out, n)));
}

Result Formatter::write_formatted_parts(Write sink,
                                        const FormattedParts &parts) {
  if (sink.vtable == &SPARE_VTABLE) {
    // Rendered in place when all of it fits: every part would have fitted
    // in its turn, so the sink could not have seen a call. Otherwise part
    // by part, each in place or to the sink as below.
    Spare &spare = *static_cast<Spare *>(sink.self);
    usize n = parts.len();
    if (n < spare.room) {
      render_parts(spare.pos, parts);
      spare.pos += n;
      spare.room -= n;
      return Ok();
    }
  } else if (sink.vtable == &COLLECTING_VTABLE &&
             parts.len() <= WHOLE_RENDERING) {
    return write_whole(sink, parts);
  }
  if (!parts.sign.is_empty())
    VELK_TRY(detail::put_str(sink, parts.sign));
  for (const FormatPart &part : parts.parts) {
    switch (part.tag) {
    case FormatPartTag::Zero: {
      usize n = part.zeros;
      for (; n > ZERO_CHUNK; n -= ZERO_CHUNK)
        VELK_TRY(detail::put_str(sink, Str(ZEROES, ZERO_CHUNK)));
      if (n > 0)
        VELK_TRY(detail::put_str(sink, Str(ZEROES, n)));
      break;
    }
    case FormatPartTag::Num: {
      char digits[MAX_NUM_DIGITS];
      usize len = FormatPart::num_digits(part.num);
      u16 v = part.num;
      for (usize i = len; i > 0; --i) {
        digits[i - 1] = static_cast<char>('0' + v % 10);
        v = static_cast<u16>(v / 10);
      }
      // Through the table: the in-place copy is sized for longer texts.
      VELK_TRY(sink.write_str(Str(digits, len)));
      break;
    }
    case FormatPartTag::Copy:
      VELK_TRY(detail::put_str(sink, Str::from_utf8_unchecked(Slice<const u8>(
                                         part.copy.ptr, part.copy.len))));
      break;
    }
  }
  return Ok();
}

Option<usize> FormatPart::write(Slice<u8> out) const {
  usize n = len();
  if (out.len() < n)
    return None;
  switch (tag) {
  case FormatPartTag::Zero:
    for (usize i = 0; i < n; ++i)
      out[i] = '0';
    break;
  case FormatPartTag::Num: {
    u16 v = num;
    for (usize i = n; i > 0; --i) {
      out[i - 1] = static_cast<u8>('0' + v % 10);
      v = static_cast<u16>(v / 10);
    }
    break;
  }
  case FormatPartTag::Copy:
    for (usize i = 0; i < n; ++i)
      out[i] = copy.ptr[i];
    break;
  }
  return Some(n);
}

Option<usize> FormattedParts::write(Slice<u8> out) const {
  usize n = sign.len();
  if (out.len() < n)
    return None;
  for (usize i = 0; i < n; ++i)
    out[i] = sign.byte(i);
  for (const FormatPart &p : parts) {
    Option<usize> w = p.write(Slice<u8>(out.as_ptr() + n, out.len() - n));
    if (w.is_none())
      return None;
    n += *w;
  }
  return Some(n);
}

Result Display<Error>::fmt(const Error &, Formatter &f) {
  return f.pad("an error occurred when formatting an argument");
}

Result Debug<Error>::fmt(const Error &, Formatter &f) {
  return f.write_str("Error");
}

} // namespace velk::core::fmt
