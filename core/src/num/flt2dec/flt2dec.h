// Binary floating-point values to decimal digits and to the parts of a
// rendering: shortest digits that read back as the same value, and
// correctly rounded digits for a requested precision, in fixed or exponent
// notation.
//
//   u8 buf[MAX_SIG_DIGITS];
//   FormatPart parts[4];
//   SignedDecoded d = decode(0.25);
//   FormattedParts r = to_shortest_str(d.decoded, d.negative, Sign::Minus,
//                                      0, buf, parts);   // "0.25"
//
// A digit buffer holds ASCII digits d1 d2 ... dn (d1 not '0') with a decimal
// exponent k: the value 0.d1d2...dn * 10^k. The rendered parts point into
// the caller's digit buffer and static text, so they live as long as it.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/num/flt2dec/decoder.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"
#include "core/src/str/str.h"

namespace velk::core::num::flt2dec {

using fmt::FormatPart;
using fmt::FormattedParts;

// The most significant digits the shortest rendering of a 64-bit value
// needs.
inline constexpr usize MAX_SIG_DIGITS = 17;
// The digit buffer of the exact renderings.
inline constexpr usize EXACT_BUF_LEN = 1024;
// Parts of a fixed and of an exponent rendering.
inline constexpr usize DEC_PARTS = 4;
inline constexpr usize EXP_PARTS = 6;

// Digits and their decimal exponent k, as the digit algorithms return them:
// the first `len` bytes of the caller's buffer.
struct Digits {
  usize len;
  i16 exp;
};

// Whether non-negative values get a '+'.
enum class Sign : u8 { Minus, MinusPlus };

// Adds one unit in the last place of the digits `d`: increments the last
// digit that is not '9' and turns the '9's after it into '0's. If every
// digit is '9' (or there are none), `d` becomes "1" followed by zeros and the
// result is the digit to append ('0', or '1' for empty digits), which also
// means the decimal exponent grows by one.
[[nodiscard]] VELK_EXPORT Option<u8> round_up(Slice<u8> d);

// The fixed-notation parts of the digits `buf` with exponent `exp` and at
// least `frac_digits` fraction digits (zero runs fill up), into `parts`,
// which has room for DEC_PARTS. `buf` is non-empty and starts above '0'.
[[nodiscard]] VELK_EXPORT Slice<const FormatPart>
digits_to_dec_str(Slice<const u8> buf, i16 exp, usize frac_digits,
                  Slice<FormatPart> parts);

// The exponent-notation parts ("d.ddde-5") of `buf` with exponent `exp`,
// with at least `min_ndigits` significant digits, 'E' when `upper`, into
// `parts`, which has room for EXP_PARTS.
[[nodiscard]] VELK_EXPORT Slice<const FormatPart>
digits_to_exp_str(Slice<const u8> buf, i16 exp, usize min_ndigits, bool upper,
                  Slice<FormatPart> parts);

// "" or "-" or "+" for a decoded value and its sign bit; NaN gets none.
[[nodiscard]] VELK_EXPORT Str determine_sign(Sign sign,
                                             const FullDecoded &decoded,
                                             bool negative);

// An upper bound on the digits an exact rendering of a value with binary
// exponent `exp` can have before the zero padding: 21 + (5 * exp) / 16 for
// exp >= 0, 21 + (12 * -exp) / 16 below.
[[nodiscard]] constexpr usize estimate_max_buf_len(i16 exp) {
  i32 scaled = (exp < 0 ? -12 : 5) * static_cast<i32>(exp);
  return 21 + (static_cast<usize>(scaled) >> 4);
}

// Shortest digits in fixed notation with at least `frac_digits` fraction
// digits. `buf` holds at least MAX_SIG_DIGITS bytes, `parts` DEC_PARTS.
[[nodiscard]] VELK_EXPORT FormattedParts
to_shortest_str(const FullDecoded &decoded, bool negative, Sign sign,
                usize frac_digits, Slice<u8> buf, Slice<FormatPart> parts);

// Shortest digits in exponent notation; 'E' when `upper`. `buf` holds at
// least MAX_SIG_DIGITS bytes, `parts` EXP_PARTS.
[[nodiscard]] VELK_EXPORT FormattedParts
to_shortest_exp_str(const FullDecoded &decoded, bool negative, Sign sign,
                    bool upper, Slice<u8> buf, Slice<FormatPart> parts);

// `ndigits` (>= 1) correctly rounded significant digits in exponent
// notation. Panics with "assertion failed: buf.len() >= ndigits ||
// buf.len() >= maxlen" when `buf` can hold neither. `parts` holds EXP_PARTS.
[[nodiscard]] VELK_EXPORT FormattedParts to_exact_exp_str(
    const FullDecoded &decoded, bool negative, Sign sign, usize ndigits,
    bool upper, Slice<u8> buf, Slice<FormatPart> parts);

// Correctly rounded digits with exactly `frac_digits` after the point.
// Panics with "assertion failed: buf.len() >= maxlen" when `buf` is shorter
// than estimate_max_buf_len of the value. `parts` holds DEC_PARTS.
[[nodiscard]] VELK_EXPORT FormattedParts
to_exact_fixed_str(const FullDecoded &decoded, bool negative, Sign sign,
                   usize frac_digits, Slice<u8> buf, Slice<FormatPart> parts);

} // namespace velk::core::num::flt2dec
