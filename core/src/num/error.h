// The errors of integer parsing and of integer conversions.
//
//   Result<u8, ParseIntError> r = core::num::from_str<u8>("256");
//   r.unwrap_err().kind();   // IntErrorKind::PosOverflow
//   velk::format<"{}">(r.unwrap_err());  // "number too large to fit in
//                                        //  target type"
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/str/str.h"

namespace velk::core::num {

// Why a text is not an integer of the target type.
enum class IntErrorKind : u8 {
  // The text is empty.
  Empty = 0,
  // A byte is not a digit of the radix (a sign alone counts as one).
  InvalidDigit = 1,
  // The value is above the type's maximum.
  PosOverflow = 2,
  // The value is below the type's minimum.
  NegOverflow = 3,
  // The value is zero and the type excludes it.
  Zero = 4,
};

// The error of integer parsing.
class ParseIntError {
public:
  explicit constexpr ParseIntError(IntErrorKind k) : error_kind(k) {}
  [[nodiscard]] constexpr IntErrorKind kind() const { return error_kind; }

  // The message of the kind: "cannot parse integer from empty string",
  // "invalid digit found in string", "number too large to fit in target
  // type", "number too small to fit in target type", "number would be zero
  // for non-zero type".
  [[nodiscard]] VELK_EXPORT Str description() const;

  friend constexpr bool operator==(const ParseIntError &,
                                   const ParseIntError &) = default;

private:
  IntErrorKind error_kind;
};
static_assert(sizeof(ParseIntError) == 1);

// The error of a checked conversion between integer types whose value does
// not fit.
struct TryFromIntError {
  friend constexpr bool operator==(const TryFromIntError &,
                                   const TryFromIntError &) = default;
};

} // namespace velk::core::num

namespace velk::core::fmt {

// The kind's name: "Empty", "InvalidDigit", ...
template <> struct Debug<core::num::IntErrorKind> {
  VELK_EXPORT static Result fmt(const core::num::IntErrorKind &k, Formatter &f);
};
// The message, padded.
template <> struct Display<core::num::ParseIntError> {
  VELK_EXPORT static Result fmt(const core::num::ParseIntError &e,
                                Formatter &f);
};
// "ParseIntError { kind: InvalidDigit }"; multi-line in alternate form.
template <> struct Debug<core::num::ParseIntError> {
  VELK_EXPORT static Result fmt(const core::num::ParseIntError &e,
                                Formatter &f);
};
// "out of range integral type conversion attempted", padded.
template <> struct Display<core::num::TryFromIntError> {
  VELK_EXPORT static Result fmt(const core::num::TryFromIntError &e,
                                Formatter &f);
};
// "TryFromIntError(())"; multi-line in alternate form.
template <> struct Debug<core::num::TryFromIntError> {
  VELK_EXPORT static Result fmt(const core::num::TryFromIntError &e,
                                Formatter &f);
};

} // namespace velk::core::fmt
