// How a `Location` formats: "file:line:col" for `{}`, the struct form
// `Location { file: "...", line: 3, column: 5 }` for `{:?}`.
//
//   velk::write<"at {}">(sink, loc);   // "at src/main.cpp:3:5"
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"

namespace velk::core::fmt {

// The file, a colon, the line, a colon, the column; no padding.
template <> struct Display<panic::Location> {
  VELK_EXPORT static Result fmt(const panic::Location &loc, Formatter &f);
};

// A struct named "Location" with the fields `file` (quoted), `line` and
// `column`; the alternate form puts each field on a line of its own.
template <> struct Debug<panic::Location> {
  VELK_EXPORT static Result fmt(const panic::Location &loc, Formatter &f);
};

} // namespace velk::core::fmt
