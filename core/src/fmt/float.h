// Formatting of the binary floating-point types f16, f32 (float) and f64
// (double): shortest round-trip digits or a requested precision, in fixed
// or exponent notation.
//
//   {}      Display   "0.1", "1", "1e-7" prints "0.0000001", "-inf", "NaN"
//   {:.2}   Display   correctly rounded fixed notation: 0.125 is "0.12"
//   {:?}    Debug     "1.0", "0.1"; exponent form below 1e-4 and from 1e16:
//                     "1e-5", "1e16"
//   {:e}    LowerExp  "1.2345e3"; {:.2e} of 1234.5 is "1.23e3"
//   {:E}    UpperExp  "1E-7"
//
// With the plus flag non-negative values (zero and infinity included) get
// '+'; NaN never gets a sign. Width, fill, alignment (right when unspecified)
// and zero padding apply to the whole rendering, the sign first: {:08.1} of
// -1.5 is "-00001.5". Precision rounds to nearest with ties to even on the
// exact binary value. Formatting fails only when the sink fails; nothing is
// allocated.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/num/flt2dec/decoder.h"
#include "core/src/num/flt2dec/flt2dec.h"
#include "core/src/primitive.h"

namespace velk::core::fmt::float_ {

using core::num::flt2dec::FullDecoded;
using core::num::flt2dec::Sign;

// The four renderings into `f`, padded with `Formatter::pad_formatted_parts`.
// Shortest fixed notation with at least `min_precision` fraction digits.
VELK_EXPORT Result float_to_decimal_common_shortest(Formatter &f,
                                                    const FullDecoded &d,
                                                    bool negative, Sign sign,
                                                    usize min_precision);
// Exactly `precision` fraction digits, correctly rounded.
VELK_EXPORT Result float_to_decimal_common_exact(Formatter &f,
                                                 const FullDecoded &d,
                                                 bool negative, Sign sign,
                                                 usize precision);
// Shortest exponent notation.
VELK_EXPORT Result float_to_exponential_common_shortest(Formatter &f,
                                                        const FullDecoded &d,
                                                        bool negative,
                                                        Sign sign, bool upper);
// Exponent notation with `ndigits` significant digits, correctly rounded.
VELK_EXPORT Result float_to_exponential_common_exact(Formatter &f,
                                                     const FullDecoded &d,
                                                     bool negative, Sign sign,
                                                     usize ndigits, bool upper);

} // namespace velk::core::fmt::float_

namespace velk::core::fmt {

template <> struct Display<f16> {
  VELK_EXPORT static Result fmt(const f16 &v, Formatter &f);
};
template <> struct Display<f32> {
  VELK_EXPORT static Result fmt(const f32 &v, Formatter &f);
};
template <> struct Display<f64> {
  VELK_EXPORT static Result fmt(const f64 &v, Formatter &f);
};
template <> struct Debug<f16> {
  VELK_EXPORT static Result fmt(const f16 &v, Formatter &f);
};
template <> struct Debug<f32> {
  VELK_EXPORT static Result fmt(const f32 &v, Formatter &f);
};
template <> struct Debug<f64> {
  VELK_EXPORT static Result fmt(const f64 &v, Formatter &f);
};
template <> struct LowerExp<f16> {
  VELK_EXPORT static Result fmt(const f16 &v, Formatter &f);
};
template <> struct LowerExp<f32> {
  VELK_EXPORT static Result fmt(const f32 &v, Formatter &f);
};
template <> struct LowerExp<f64> {
  VELK_EXPORT static Result fmt(const f64 &v, Formatter &f);
};
template <> struct UpperExp<f16> {
  VELK_EXPORT static Result fmt(const f16 &v, Formatter &f);
};
template <> struct UpperExp<f32> {
  VELK_EXPORT static Result fmt(const f32 &v, Formatter &f);
};
template <> struct UpperExp<f64> {
  VELK_EXPORT static Result fmt(const f64 &v, Formatter &f);
};

} // namespace velk::core::fmt
