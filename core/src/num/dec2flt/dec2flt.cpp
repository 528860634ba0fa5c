// The float parser: sign, literal, then the first of three algorithms that
// can decide: one exact floating-point operation (the fast path), the
// Eisel-Lemire product, or decimal shifting.
#include "core/src/num/dec2flt/dec2flt.h"

#include "core/src/cxx/bit.h"
#include "core/src/num/dec2flt/float.h"
#include "core/src/num/dec2flt/lemire.h"
#include "core/src/num/dec2flt/lemire_impl.h"
#include "core/src/num/dec2flt/number.h"
#include "core/src/num/dec2flt/number_impl.h"
#include "core/src/num/dec2flt/slow.h"

namespace velk::core::num::dec2flt {

namespace {

constexpr f64 POW10_F64[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr f32 POW10_F32[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                               1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr u64 INT_POW10[16] = {1,
                               10,
                               100,
                               1000,
                               10000,
                               100000,
                               1000000,
                               10000000,
                               100000000,
                               1000000000,
                               10000000000,
                               100000000000,
                               1000000000000,
                               10000000000000,
                               100000000000000,
                               1000000000000000};

// The binary16 value nearest to the non-negative finite double x, ties to
// even. The 16-bit fast path computes in double: its one operation is
// exact there or, for a division, lands too far from every binary16
// halfway point (at least 2^-24.3 of the value away, against the 2^-53 of a
// double rounding) for the second rounding to differ from a direct one.
u16 f16_bits_from_f64(f64 x) {
  u64 b = cxx::bit_cast<u64>(x);
  if (x == 0)
    return 0;
  i32 e = static_cast<i32>((b >> 52) & 0x7FF) - 1023;
  u64 m = (b & ((u64{1} << 52) - 1)) | (u64{1} << 52);
  if (e > 15)
    return 0x7C00;
  // Keep 11 bits for a normal result, fewer below 2^-14.
  i32 shift = 42 + (e < -14 ? -14 - e : 0);
  if (shift > 63)
    return 0;
  u64 q = m >> shift;
  u64 rem = m & ((u64{1} << shift) - 1);
  u64 half = u64{1} << (shift - 1);
  if (rem > half || (rem == half && (q & 1) != 0))
    ++q;
  if (e < -14)
    return static_cast<u16>(q); // q == 1024 is the smallest normal
  // A carry to 2048 moves into the exponent; 0x7C00 and up is infinity.
  u64 bits = (static_cast<u64>(e + 15) << 10) + q - 1024;
  return static_cast<u16>(bits > 0x7C00 ? 0x7C00 : bits);
}

// The mantissa the fast path can use, after the disguised step: for an
// exponent above the exact powers, the excess moves into the integer
// mantissa while it stays exact.
[[gnu::always_inline]] inline bool fast_operands(const FloatParams &p,
                                                 const Number &n, u64 &mantissa,
                                                 i64 &exponent) {
  if (n.many_digits || n.exponent < p.min_exponent_fast_path ||
      n.exponent > p.max_exponent_disguised_fast_path ||
      n.mantissa > p.max_mantissa_fast_path)
    return false;
  mantissa = n.mantissa;
  exponent = n.exponent;
  if (exponent > p.max_exponent_fast_path) {
    u64 scaled;
    if (__builtin_mul_overflow(mantissa,
                               INT_POW10[exponent - p.max_exponent_fast_path],
                               &scaled) ||
        scaled > p.max_mantissa_fast_path)
      return false;
    mantissa = scaled;
    exponent = p.max_exponent_fast_path;
  }
  return true;
}

// One correctly rounded operation in the target format (in double for the
// 16-bit one, see f16_bits_from_f64).
u64 fast_path_bits(const FloatParams &p, u64 mantissa, i64 exponent) {
  if (p.mantissa_explicit_bits == F32_PARAMS.mantissa_explicit_bits) {
    f32 v = static_cast<f32>(mantissa);
    v = exponent < 0 ? v / POW10_F32[-exponent] : v * POW10_F32[exponent];
    return cxx::bit_cast<u32>(v);
  }
  f64 v = static_cast<f64>(mantissa);
  v = exponent < 0 ? v / POW10_F64[-exponent] : v * POW10_F64[exponent];
  if (p.mantissa_explicit_bits == F16_PARAMS.mantissa_explicit_bits)
    return f16_bits_from_f64(v);
  return cxx::bit_cast<u64>(v);
}

// "inf", "infinity" or "nan" in any letter case, the whole of s.
bool equals_ignoring_case(Slice<const u8> s, Str word) {
  if (s.len() != word.len())
    return false;
  for (usize i = 0; i < s.len(); ++i)
    if ((s[i] | 0x20) != word.byte(i))
      return false;
  return true;
}

struct Parsed {
  bool ok;
  FloatErrorKind error;
  u64 bits;
};

// In line in each format's entry, where its parameters are constants.
[[gnu::always_inline]] inline Parsed dec2flt(const FloatParams &p, Str text) {
  Slice<const u8> s = text.as_bytes();
  if (s.is_empty())
    return Parsed{false, FloatErrorKind::Empty, 0};
  bool negative = s[0] == '-';
  if (s[0] == '-' || s[0] == '+')
    s = Slice<const u8>(s.as_ptr() + 1, s.len() - 1);
  if (s.is_empty())
    return Parsed{false, FloatErrorKind::Invalid, 0};
  u64 sign = negative ? u64{1} << p.sign_shift : 0;

  Number n;
  if (!number_impl::parse(s, n)) {
    u64 inf = static_cast<u64>(p.infinite_power) << p.mantissa_explicit_bits;
    if (equals_ignoring_case(s, "inf") || equals_ignoring_case(s, "infinity"))
      return Parsed{true, FloatErrorKind::Invalid, inf | sign};
    if (equals_ignoring_case(s, "nan"))
      return Parsed{true, FloatErrorKind::Invalid, p.nan_bits | sign};
    return Parsed{false, FloatErrorKind::Invalid, 0};
  }
  u64 mantissa;
  i64 exponent;
  if (fast_operands(p, n, mantissa, exponent))
    return Parsed{true, FloatErrorKind::Invalid,
                  fast_path_bits(p, mantissa, exponent) | sign};

  BiasedFp fp = lemire_impl::eisel_lemire(p, n.exponent, n.mantissa);
  // With digits cut off, the value lies between mantissa and mantissa + 1:
  // the result holds only if both ends round alike.
  if (n.many_digits && fp.e >= 0 &&
      !(fp == compute_float(p, n.exponent, n.mantissa + 1)))
    fp.e = -1;
  if (fp.e < 0)
    fp = parse_long_mantissa(p, s);
  return Parsed{true, FloatErrorKind::Invalid, to_bits(p, fp) | sign};
}

} // namespace

Result<f64, ParseFloatError> parse_f64(Str s) {
  Parsed r = dec2flt(F64_PARAMS, s);
  if (!r.ok)
    return Err(ParseFloatError(r.error));
  return Ok(cxx::bit_cast<f64>(r.bits));
}

Result<f32, ParseFloatError> parse_f32(Str s) {
  Parsed r = dec2flt(F32_PARAMS, s);
  if (!r.ok)
    return Err(ParseFloatError(r.error));
  return Ok(cxx::bit_cast<f32>(static_cast<u32>(r.bits)));
}

Result<f16, ParseFloatError> parse_f16(Str s) {
  Parsed r = dec2flt(F16_PARAMS, s);
  if (!r.ok)
    return Err(ParseFloatError(r.error));
  return Ok(f16::from_bits(static_cast<u16>(r.bits)));
}

} // namespace velk::core::num::dec2flt

namespace velk::core::fmt {

using core::num::dec2flt::FloatErrorKind;
using core::num::dec2flt::ParseFloatError;

Result Display<ParseFloatError>::fmt(const ParseFloatError &e, Formatter &f) {
  return f.pad(e.description());
}

Result Debug<ParseFloatError>::fmt(const ParseFloatError &e, Formatter &f) {
  Str kind = e.kind() == FloatErrorKind::Empty ? Str("Empty") : Str("Invalid");
  if (f.alternate()) {
    VELK_TRY(f.write_str("ParseFloatError {\n    kind: "));
    VELK_TRY(f.write_str(kind));
    return f.write_str(",\n}");
  }
  VELK_TRY(f.write_str("ParseFloatError { kind: "));
  VELK_TRY(f.write_str(kind));
  return f.write_str(" }");
}

} // namespace velk::core::fmt
