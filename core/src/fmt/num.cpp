// Decimal rendering of the integer types: the `Display` cores, `format_into`
// and `_fmt`.
#include "core/src/fmt/num.h"

#include "core/src/cxx/bit.h"
#include "core/src/fmt/num_dec.h"
#include "core/src/panicking.h"

namespace velk::core::fmt::num {

// Renders integers as decimal by having write_dec place the digits so that they finish at the end
// of a buffer, then viewing the bytes from the returned start to that end. The imp functions use a
// stack buffer and leave sign and padding to the Formatter, while format_into writes its own '-'
// into the caller's NumBuffer. _fmt takes an unsigned value and a raw buffer, whose length it
// checks before writing. Views returned to callers point into their buffers and last no longer
// than those do.
static Str view(const u8 *start, const u8 *end) {
  return Str(cxx::bit_cast<const char *>(start),
             static_cast<usize>(end - start));
}

template <class U>
static Result pad_decimal(U n, bool is_nonnegative, Formatter &f) {
  constexpr usize LEN = sizeof(U) == 4   ? imp::U32_DEC_DIGITS
                        : sizeof(U) == 8 ? imp::U64_DEC_DIGITS
                                         : imp::U128_DEC_DIGITS;
  u8 buf[LEN];
  u8 *end = buf + LEN;
  u8 *start = imp::write_dec(n, end);
  // The view points into the local buf, so it must not outlive this call.
  return f.pad_integral(is_nonnegative, Str(), view(start, end));
}

Result imp::fmt_u32(u32 magnitude, bool is_nonnegative, Formatter &f) {
  return pad_decimal(magnitude, is_nonnegative, f);
}

Result imp::fmt_u64(u64 magnitude, bool is_nonnegative, Formatter &f) {
  return pad_decimal(magnitude, is_nonnegative, f);
}

Result imp::fmt_u128(u128 magnitude, bool is_nonnegative, Formatter &f) {
  return pad_decimal(magnitude, is_nonnegative, f);
}

template <class U>
static Str format_signed(U magnitude, bool negative, NumBuffer &buf) {
  u8 *end = buf.bytes + NumBuffer::LEN;
  u8 *start = imp::write_dec(magnitude, end);
  // The sign needs a spare byte before the digits: the lowest i128 has 39 digits, which with '-'
  // fills all 40 bytes.
  if (negative)
    *--start = '-';
  return view(start, end);
}

Str format_into(u64 value, NumBuffer &buf) {
  return format_signed(value, false, buf);
}

Str format_into(i64 value, NumBuffer &buf) {
  return format_signed(detail::magnitude(value), value < 0, buf);
}

Str format_into(u128 value, NumBuffer &buf) {
  return format_signed(value, false, buf);
}

Str format_into(i128 value, NumBuffer &buf) {
  return format_signed(detail::magnitude(value), value < 0, buf);
}

// Number of decimal digits of n; only reached when a caller's buffer is
// shorter than the longest rendering, so a plain loop does.
template <class U> static usize dec_digit_count(U n) {
  constexpr U MAX = static_cast<U>(~U{0});
  usize count = 1;
  for (U bound = 10; n >= bound; bound *= 10) {
    ++count;
    // The next power of ten would overflow: n cannot have another digit.
    if (bound > MAX / 10)
      break;
  }
  return count;
}

template <class U>
static Str fmt_checked(U value, u8 *buffer, usize length, usize longest,
                       const panic::Location &location) {
  // Digits are counted only for a short buffer: with length 3, 999 passes and 1000 panics. This
  // must precede write_dec, which is given no length.
  if (length < longest && length < dec_digit_count(value))
    panicking::panic("decimal digits do not fit in the buffer", location);
  u8 *end = buffer + length;
  return view(imp::write_dec(value, end), end);
}

Str _fmt(u32 value, u8 *buffer, usize length, const panic::Location &location) {
  return fmt_checked(value, buffer, length, imp::U32_DEC_DIGITS, location);
}

Str _fmt(u64 value, u8 *buffer, usize length, const panic::Location &location) {
  return fmt_checked(value, buffer, length, imp::U64_DEC_DIGITS, location);
}

Str _fmt(u128 value, u8 *buffer, usize length,
         const panic::Location &location) {
  return fmt_checked(value, buffer, length, imp::U128_DEC_DIGITS, location);
}

} // namespace velk::core::fmt::num
