// The digit buffer to parts conversions and the four renderings over the
// digit algorithms.
#include "core/src/num/flt2dec/flt2dec.h"

#include "core/src/num/flt2dec/strategy/grisu.h"
#include "core/src/panicking.h"

namespace velk::core::num::flt2dec {

namespace {

[[noreturn, gnu::cold]] void fail_maxlen() {
  core::panicking::panic("assertion failed: buf.len() >= maxlen");
}
[[noreturn, gnu::cold]] void fail_ndigits_or_maxlen() {
  core::panicking::panic(
      "assertion failed: buf.len() >= ndigits || buf.len() >= maxlen");
}

// The limit of a precision too large for the decimal exponent: every digit
// the buffer holds.
constexpr i16 INT16_MIN_LIMIT = -32768;

// `n` must be the length of `s` without its terminator: nothing here checks it, and a larger count
// would reach past the literal.
FormatPart text(const char *s, usize n) {
  return FormatPart::bytes(Str(s, n).as_bytes());
}
// The half-open range [from, to) of the digits; from == to is allowed and gives an empty part,
// which digits_to_exp_str relies on for a lone digit.
FormatPart digits(Slice<const u8> buf, usize from, usize to) {
  return FormatPart::bytes(Slice<const u8>(buf.as_ptr() + from, to - from));
}

FormattedParts single(Str sign, Slice<FormatPart> parts, FormatPart p) {
  parts[0] = p;
  return FormattedParts{sign, Slice<const FormatPart>(parts.as_ptr(), 1)};
}

// The parts of a value that has no digits to show: NaN, an infinity, or a
// zero (given its fixed rendering); nothing for a finite non-zero value.
Option<FormattedParts> special(const FullDecoded &d, Str sign,
                               Slice<FormatPart> parts) {
  // Zero lands in the default branch together with Finite, because its text depends on the
  // notation and precision. Each caller therefore tests for Zero itself before it reads `finite`.
  switch (d.kind) {
  case FullDecodedKind::Nan:
    return Some(single(sign, parts, text("NaN", 3)));
  case FullDecodedKind::Infinite:
    return Some(single(sign, parts, text("inf", 3)));
  default:
    return None;
  }
}

// "0" or "0." and `frac` zeros.
FormattedParts fixed_zero(Str sign, usize frac, Slice<FormatPart> parts) {
  if (frac == 0)
    return single(sign, parts, text("0", 1));
  parts[0] = text("0.", 2);
  parts[1] = FormatPart::zero(frac);
  return FormattedParts{sign, Slice<const FormatPart>(parts.as_ptr(), 2)};
}

} // namespace

// Scans back over the trailing '9's, so that i ends just past the last digit that can take the
// increment. The slice cannot grow, so a carry out of the front is handed back for the caller to
// append, together with raising the exponent.
Option<u8> round_up(Slice<u8> d) {
  usize n = d.len();
  usize i = n;
  while (i > 0 && d[i - 1] == '9')
    --i;
  if (i > 0) {
    // "1299" stops at i = 2: the '2' becomes '3' and the two '9's after it become '0', giving
    // "1300".
    ++d[i - 1];
    for (usize j = i; j < n; ++j)
      d[j] = '0';
    return None;
  }
  if (n == 0)
    return Some(u8{'1'});
  // "999" becomes "100" and '0' is returned: 0.999 * 10^k turns into 0.1000 * 10^(k+1).
  d[0] = '1';
  for (usize j = 1; j < n; ++j)
    d[j] = '0';
  return Some(u8{'0'});
}

// The position of the point relative to the digits picks one of three layouts, and each writes at
// most four parts, the size of DEC_PARTS.
Slice<const FormatPart> digits_to_dec_str(Slice<const u8> buf, i16 exp,
                                          usize frac_digits,
                                          Slice<FormatPart> parts) {
  usize n = buf.len();
  usize count = 0;
  if (exp <= 0) {
    // 0.000ddd
    usize minus_exp = static_cast<usize>(-i32{exp});
    parts[count++] = text("0.", 2);
    // "1234" with exponent -2 is 0.001234: two zeros, then the digits. For exponent 0 the run is
    // empty.
    parts[count++] = FormatPart::zero(minus_exp);
    parts[count++] = digits(buf, 0, n);
    // Comparing before subtracting matters, since the difference is unsigned and would wrap around
    // when the digits already fill the fraction.
    if (frac_digits > n + minus_exp)
      parts[count++] = FormatPart::zero(frac_digits - n - minus_exp);
  } else {
    usize e = static_cast<usize>(exp);
    // Strictly less: at e == n no digit is left for the fraction, so the point belongs to the last
    // layout, which writes it only on request. "1234" with exponent 2 gives "12", ".", "34".
    if (e < n) {
      // ddd.ddd
      parts[count++] = digits(buf, 0, e);
      parts[count++] = text(".", 1);
      parts[count++] = digits(buf, e, n);
      if (frac_digits > n - e)
        parts[count++] = FormatPart::zero(frac_digits - (n - e));
    } else {
      // ddd000 and maybe .000
      parts[count++] = digits(buf, 0, n);
      // "12" with exponent 4 gives "12" and "00"; two fraction digits then add "." and "00".
      parts[count++] = FormatPart::zero(e - n);
      if (frac_digits > 0) {
        parts[count++] = text(".", 1);
        parts[count++] = FormatPart::zero(frac_digits);
      }
    }
  }
  return Slice<const FormatPart>(parts.as_ptr(), count);
}

Slice<const FormatPart> digits_to_exp_str(Slice<const u8> buf, i16 exp,
                                          usize min_ndigits, bool upper,
                                          Slice<FormatPart> parts) {
  usize n = buf.len();
  usize count = 0;
  parts[count++] = digits(buf, 0, 1);
  // A lone digit gets a point only if padding follows: "1" with min_ndigits 3 gives "1.00", with 0
  // or 1 just "1".
  if (n > 1 || min_ndigits > 1) {
    parts[count++] = text(".", 1);
    parts[count++] = digits(buf, 1, n);
    if (min_ndigits > n)
      parts[count++] = FormatPart::zero(min_ndigits - n);
  }
  // 0.1234 * 10^exp = 1.234 * 10^(exp - 1)
  i32 e = i32{exp} - 1;
  if (e < 0) {
    parts[count++] = upper ? text("E-", 2) : text("e-", 2);
    // The minus sign is in the text because the number part takes an unsigned magnitude. Even the
    // smallest i16 exponent fits: -32768 gives e = -32769, and 32769 is within u16.
    parts[count++] = FormatPart::number(static_cast<u16>(-e));
  } else {
    parts[count++] = upper ? text("E", 1) : text("e", 1);
    parts[count++] = FormatPart::number(static_cast<u16>(e));
  }
  return Slice<const FormatPart>(parts.as_ptr(), count);
}

// NaN is tested first so that a set sign bit does not show. Zero has no such exception, so a
// negative zero keeps its "-".
Str determine_sign(Sign sign, const FullDecoded &decoded, bool negative) {
  if (decoded.kind == FullDecodedKind::Nan)
    return Str("");
  if (negative)
    return Str("-");
  return sign == Sign::MinusPlus ? Str("+") : Str("");
}

FormattedParts to_shortest_str(const FullDecoded &decoded, bool negative,
                               Sign sign, usize frac_digits, Slice<u8> buf,
                               Slice<FormatPart> parts) {
  Str s = determine_sign(sign, decoded, negative);
  Option<FormattedParts> sp = special(decoded, s, parts);
  if (sp.is_some())
    return *sp;
  if (decoded.kind == FullDecodedKind::Zero)
    return fixed_zero(s, frac_digits, parts);
  // Only a finite non-zero value gets this far, which the digit generation needs. The parts are
  // built over the d.len bytes it reports, not the whole buffer.
  Digits d = strategy::grisu::format_shortest(decoded.finite, buf);
  return FormattedParts{s,
                        digits_to_dec_str(Slice<const u8>(buf.as_ptr(), d.len),
                                          d.exp, frac_digits, parts)};
}

FormattedParts to_shortest_exp_str(const FullDecoded &decoded, bool negative,
                                   Sign sign, bool upper, Slice<u8> buf,
                                   Slice<FormatPart> parts) {
  Str s = determine_sign(sign, decoded, negative);
  Option<FormattedParts> sp = special(decoded, s, parts);
  if (sp.is_some())
    return *sp;
  if (decoded.kind == FullDecodedKind::Zero)
    return single(s, parts, upper ? text("0E0", 3) : text("0e0", 3));
  // The minimum of 0 digits below means no zero padding: a single digit is shown without a point,
  // as in "1e0".
  Digits d = strategy::grisu::format_shortest(decoded.finite, buf);
  return FormattedParts{s,
                        digits_to_exp_str(Slice<const u8>(buf.as_ptr(), d.len),
                                          d.exp, 0, upper, parts)};
}

FormattedParts to_exact_exp_str(const FullDecoded &decoded, bool negative,
                                Sign sign, usize ndigits, bool upper,
                                Slice<u8> buf, Slice<FormatPart> parts) {
  // Exponent notation always shows a digit before the point, and an empty digit buffer would leave
  // digits_to_exp_str nothing to read.
  if (ndigits == 0)
    ndigits = 1;
  Str s = determine_sign(sign, decoded, negative);
  Option<FormattedParts> sp = special(decoded, s, parts);
  if (sp.is_some())
    return *sp;
  if (decoded.kind == FullDecodedKind::Zero) {
    if (ndigits == 1)
      return single(s, parts, upper ? text("0E0", 3) : text("0e0", 3));
    // Three digits of zero give "0.", "00", "e0".
    parts[0] = text("0.", 2);
    parts[1] = FormatPart::zero(ndigits - 1);
    parts[2] = upper ? text("E0", 2) : text("e0", 2);
    return FormattedParts{s, Slice<const FormatPart>(parts.as_ptr(), 3)};
  }
  usize maxlen = estimate_max_buf_len(decoded.finite.exp);
  // Room for either count is enough, because only the smaller of the two is generated.
  if (buf.len() < ndigits && buf.len() < maxlen)
    fail_ndigits_or_maxlen();
  // For the f64 value 1.0 the decoded exponent is -54, so maxlen is 21 + 648 / 16 = 61. A request
  // for 100 digits generates at most 61, and digits_to_exp_str pads the rest with zeros.
  usize trunc = ndigits < maxlen ? ndigits : maxlen;
  // With the lowest limit the decimal position does not cut the digits short; the length of the
  // slice does.
  Digits d = strategy::grisu::format_exact(
      decoded.finite, Slice<u8>(buf.as_ptr(), trunc), INT16_MIN_LIMIT);
  return FormattedParts{s,
                        digits_to_exp_str(Slice<const u8>(buf.as_ptr(), d.len),
                                          d.exp, ndigits, upper, parts)};
}

FormattedParts to_exact_fixed_str(const FullDecoded &decoded, bool negative,
                                  Sign sign, usize frac_digits, Slice<u8> buf,
                                  Slice<FormatPart> parts) {
  Str s = determine_sign(sign, decoded, negative);
  Option<FormattedParts> sp = special(decoded, s, parts);
  if (sp.is_some())
    return *sp;
  if (decoded.kind == FullDecodedKind::Zero)
    return fixed_zero(s, frac_digits, parts);
  usize maxlen = estimate_max_buf_len(decoded.finite.exp);
  // The full bound is required even for a small frac_digits, as the number of digits before the
  // point also counts towards the length.
  if (buf.len() < maxlen)
    fail_maxlen();
  // Digits worth less than 10^limit are not shown. A precision beyond the
  // range of the decimal exponent shows every digit the buffer holds.
  i16 limit = frac_digits < 0x8000
                  ? static_cast<i16>(-static_cast<i32>(frac_digits))
                  : INT16_MIN_LIMIT;
  Digits d = strategy::grisu::format_exact(
      decoded.finite, Slice<u8>(buf.as_ptr(), maxlen), limit);
  // No digit reaches the last shown place, even after rounding. With two fraction digits the limit
  // is -2: 0.001 is 0.1 * 10^-2, so it shows as "0.00", while 0.006 rounds up to "1" with exponent
  // -1 and goes on to "0.01". This also keeps empty digits away from digits_to_dec_str. The sign
  // stays, so a tiny negative value shows as "-0.00".
  if (d.exp <= limit)
    return fixed_zero(s, frac_digits, parts);
  return FormattedParts{s,
                        digits_to_dec_str(Slice<const u8>(buf.as_ptr(), d.len),
                                          d.exp, frac_digits, parts)};
}

} // namespace velk::core::num::flt2dec
