// Floating-point values from decimal text, correctly rounded (to nearest,
// ties to even) for the 16-, 32- and 64-bit formats.
//
//   Result<f64, ParseFloatError> a = core::num::dec2flt::from_str<f64>("0.1");
//   Result<f32, ParseFloatError> b = core::num::dec2flt::from_str<f32>("-inf");
//
// Accepted: an optional sign, then digits with an optional '.' (at least
// one digit) and an optional exponent ('e' or 'E', optional sign, digits);
// or "inf", "infinity" or "nan" in any letter case. Nothing else, not even
// whitespace. Values too large become infinity and values too small zero;
// neither is an error. Errors: Empty for an empty text, Invalid for any
// other text that is not a literal ("cannot parse float from empty string",
// "invalid float literal"). Never panics; a text of any length takes linear
// time and a fixed amount of stack.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/str/str.h"

namespace velk::core::num::dec2flt {

enum class FloatErrorKind : u8 {
  // The text is empty.
  Empty = 0,
  // The text is not a float literal.
  Invalid = 1,
};

class ParseFloatError {
public:
  explicit constexpr ParseFloatError(FloatErrorKind k) : error_kind(k) {}
  [[nodiscard]] constexpr FloatErrorKind kind() const { return error_kind; }
  // "cannot parse float from empty string" or "invalid float literal".
  [[nodiscard]] constexpr Str description() const {
    return error_kind == FloatErrorKind::Empty
               ? Str("cannot parse float from empty string")
               : Str("invalid float literal");
  }
  friend constexpr bool operator==(const ParseFloatError &,
                                   const ParseFloatError &) = default;

private:
  FloatErrorKind error_kind;
};
static_assert(sizeof(ParseFloatError) == 1);

[[nodiscard]] VELK_EXPORT Result<f64, ParseFloatError> parse_f64(Str s);
[[nodiscard]] VELK_EXPORT Result<f32, ParseFloatError> parse_f32(Str s);
[[nodiscard]] VELK_EXPORT Result<f16, ParseFloatError> parse_f16(Str s);

template <class F> [[nodiscard]] Result<F, ParseFloatError> from_str(Str s) {
  static_assert(cxx::is_same_v<F, f64> || cxx::is_same_v<F, f32> ||
                    cxx::is_same_v<F, f16>,
                "from_str parses f16, f32 and f64");
  if constexpr (cxx::is_same_v<F, f64>)
    return parse_f64(s);
  else if constexpr (cxx::is_same_v<F, f32>)
    return parse_f32(s);
  else
    return parse_f16(s);
}

} // namespace velk::core::num::dec2flt

namespace velk::core::fmt {
// The message, padded.
template <> struct Display<core::num::dec2flt::ParseFloatError> {
  VELK_EXPORT static Result fmt(const core::num::dec2flt::ParseFloatError &e,
                                Formatter &f);
};
// "ParseFloatError { kind: Invalid }"; multi-line in alternate form.
template <> struct Debug<core::num::dec2flt::ParseFloatError> {
  VELK_EXPORT static Result fmt(const core::num::dec2flt::ParseFloatError &e,
                                Formatter &f);
};
} // namespace velk::core::fmt
