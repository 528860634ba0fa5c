// The floating-point formatting traits over the digit algorithms: each
// trait picks one of the four renderings by the presence of a precision.
#include "core/src/fmt/float.h"

#include "core/src/cxx/bit.h"
#include "core/src/num/flt2dec/decoder.h"

namespace velk::core::fmt::float_ {

using core::num::flt2dec::DEC_PARTS;
using core::num::flt2dec::EXACT_BUF_LEN;
using core::num::flt2dec::EXP_PARTS;
using core::num::flt2dec::MAX_SIG_DIGITS;

Result float_to_decimal_common_shortest(Formatter &f, const FullDecoded &d,
                                        bool negative, Sign sign,
                                        usize min_precision) {
  // Digits and parts are built in this frame's arrays, so nothing is allocated, and the result
  // must be padded out before the function returns.
  u8 buf[MAX_SIG_DIGITS];
  FormatPart parts[DEC_PARTS];
  FormattedParts r = core::num::flt2dec::to_shortest_str(
      d, negative, sign, min_precision, buf, parts);
  return f.pad_formatted_parts(r);
}

Result float_to_decimal_common_exact(Formatter &f, const FullDecoded &d,
                                     bool negative, Sign sign,
                                     usize precision) {
  // Exact rendering can be asked for more digits than the shortest form ever needs, hence a
  // different buffer size from the shortest variants.
  u8 buf[EXACT_BUF_LEN];
  FormatPart parts[DEC_PARTS];
  FormattedParts r = core::num::flt2dec::to_exact_fixed_str(
      d, negative, sign, precision, buf, parts);
  return f.pad_formatted_parts(r);
}

Result float_to_exponential_common_shortest(Formatter &f, const FullDecoded &d,
                                            bool negative, Sign sign,
                                            bool upper) {
  u8 buf[MAX_SIG_DIGITS];
  FormatPart parts[EXP_PARTS];
  FormattedParts r = core::num::flt2dec::to_shortest_exp_str(d, negative, sign,
                                                             upper, buf, parts);
  return f.pad_formatted_parts(r);
}

// `ndigits` counts the digit before the point too, unlike the `precision` of the fixed variant,
// which counts fraction digits only.
Result float_to_exponential_common_exact(Formatter &f, const FullDecoded &d,
                                         bool negative, Sign sign,
                                         usize ndigits, bool upper) {
  u8 buf[EXACT_BUF_LEN];
  FormatPart parts[EXP_PARTS];
  FormattedParts r = core::num::flt2dec::to_exact_exp_str(
      d, negative, sign, ndigits, upper, buf, parts);
  return f.pad_formatted_parts(r);
}

namespace {

// Only the plus flag matters here; whether a minus is due comes separately from the decoded
// `negative`.
Sign sign_of(const Formatter &f) {
  return f.sign_plus() ? Sign::MinusPlus : Sign::Minus;
}

template <class T> Result display(T v, Formatter &f) {
  // Decoding at the value's own type keeps 0.1f as "0.1"; widened to double first, its shortest
  // digits would be 0.10000000149011612.
  core::num::flt2dec::SignedDecoded d = core::num::flt2dec::decode(v);
  Option<usize> p = f.precision();
  if (p.is_some())
    return float_to_decimal_common_exact(f, d.decoded, d.negative, sign_of(f),
                                         *p);
  // A minimum of 0 fraction digits lets 1.0 print as "1"; `debug` passes 1 here and gets "1.0".
  return float_to_decimal_common_shortest(f, d.decoded, d.negative, sign_of(f),
                                          0);
}

// The magnitudes from which Debug switches to exponent notation: below
// 1e-4 (the nearest value of the type) and from 1e16. 1e16 is infinite as
// a 16-bit value, so there only infinity takes the upper branch. Compared
// as bit patterns of the magnitude, which order like the values (NaN lands
// in the upper branch, which prints it the same way).
template <class T> struct DebugThresholds;
// LOW has exponent field 1 and mantissa 654, so (1 << 10) + 654 = 0x068E.
template <> struct DebugThresholds<f16> {
  // (1 + 654 / 1024) * 2^-14 = 1.000166e-4; 653 would give 0.999570e-4.
  static constexpr u16 LOW = 0x068E;
  // The pattern of infinity: the largest finite value, 65504, is 0x7BFF, just below it.
  static constexpr u16 HIGH = 0x7C00;
  // Clears the sign bit, so a negative value picks the same notation as its positive counterpart.
  static constexpr u16 MAGNITUDE = 0x7FFF;
};
template <> struct DebugThresholds<f32> {
  // Rounded to the type just as an input is, so 1e-4f itself equals LOW, fails the `<` test and
  // stays in fixed notation.
  static constexpr u32 LOW = cxx::bit_cast<u32>(1e-4f);
  static constexpr u32 HIGH = cxx::bit_cast<u32>(1e16f);
  static constexpr u32 MAGNITUDE = 0x7FFF'FFFF;
};
template <> struct DebugThresholds<f64> {
  static constexpr u64 LOW = cxx::bit_cast<u64>(1e-4);
  static constexpr u64 HIGH = cxx::bit_cast<u64>(1e16);
  static constexpr u64 MAGNITUDE = 0x7FFF'FFFF'FFFF'FFFF;
};

// Overloads rather than one cast, because f16 hands out its bits through a method; `debug` can
// then be written once for the three types.
u16 bits_of(f16 v) { return v.to_bits(); }
u32 bits_of(f32 v) { return cxx::bit_cast<u32>(v); }
u64 bits_of(f64 v) { return cxx::bit_cast<u64>(v); }

template <class T> Result debug(T v, Formatter &f) {
  using Th = DebugThresholds<T>;
  core::num::flt2dec::SignedDecoded d = core::num::flt2dec::decode(v);
  Option<usize> p = f.precision();
  // A precision is tested before the thresholds and overrides them: {:.1?} of 1e16 is written out
  // in fixed notation, not as "1e16".
  if (p.is_some())
    return float_to_decimal_common_exact(f, d.decoded, d.negative, sign_of(f),
                                         *p);
  auto a = bits_of(v) & Th::MAGNITUDE;
  // Zero has magnitude 0, which is below LOW, so without the first test it would take exponent
  // notation instead of printing "0.0".
  if (a != 0 && (a < Th::LOW || a >= Th::HIGH))
    return float_to_exponential_common_shortest(f, d.decoded, d.negative,
                                                sign_of(f), false);
  return float_to_decimal_common_shortest(f, d.decoded, d.negative, sign_of(f),
                                          1);
}

template <class T> Result exponential(T v, Formatter &f, bool upper) {
  core::num::flt2dec::SignedDecoded d = core::num::flt2dec::decode(v);
  Option<usize> p = f.precision();
  // Precision counts digits after the point, so one is added for the digit before it: {:.2e} of
  // 1234.5 asks for 3 significant digits and gives "1.23e3".
  if (p.is_some())
    return float_to_exponential_common_exact(f, d.decoded, d.negative,
                                             sign_of(f), *p + 1, upper);
  return float_to_exponential_common_shortest(f, d.decoded, d.negative,
                                              sign_of(f), upper);
}

} // namespace

} // namespace velk::core::fmt::float_

namespace velk::core::fmt {

// Defines the members that the header only declares, so the templates above are instantiated here
// alone. A further type needs its header specialisations, a `DebugThresholds` and a `bits_of` as
// well as a line below.
#define VELK_FLOAT_TRAITS(T)                                                   \
  Result Display<T>::fmt(const T &v, Formatter &f) {                           \
    return float_::display(v, f);                                              \
  }                                                                            \
  Result Debug<T>::fmt(const T &v, Formatter &f) {                             \
    return float_::debug(v, f);                                                \
  }                                                                            \
  Result LowerExp<T>::fmt(const T &v, Formatter &f) {                          \
    return float_::exponential(v, f, false);                                   \
  }                                                                            \
  Result UpperExp<T>::fmt(const T &v, Formatter &f) {                          \
    return float_::exponential(v, f, true);                                    \
  }

VELK_FLOAT_TRAITS(f16)
VELK_FLOAT_TRAITS(f32)
VELK_FLOAT_TRAITS(f64)

#undef VELK_FLOAT_TRAITS

} // namespace velk::core::fmt
