// Symbol-name demangling: `demangle` recognises the legacy and the
// version-0 mangling schemes of the language and `Display` renders the
// readable path, in the plain form or, with the formatter's alternate flag,
// in the short form without hashes, disambiguators and numeric type
// suffixes. Nothing here allocates or fails: a name that is not recognised
// prints unchanged, and output beyond SIZE_LIMIT bytes ends with
// "{size limit reached}".
//
//   Demangle d =
//   velk::core::demangle::demangle("_ZN3foo3bar17h05af221e174051e9E");
//   velk::println<"{} {:#}">(d, d); // foo::bar::h05af221e174051e9 foo::bar
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/str/str.h"

namespace velk::core::demangle {

// The most bytes one `Display` of a `Demangle` writes before it stops.
inline constexpr usize SIZE_LIMIT = 1000000;

// The scheme a name was recognised in, with the part that scheme renders.
struct DemangleStyle {
  enum class Kind : u8 { Legacy, V0 };
  Kind kind;
  // Legacy: the elements after the "_ZN" prefix, up to (not including) the
  // closing "E". Version 0: the grammar text after the "_R" prefix,
  // the instantiating path included.
  Str inner;
  // Legacy only: the number of elements.
  usize elements;
};

// A classified symbol name: a style when one was recognised, the whole
// input, and the suffix (possibly empty) that follows the mangled part.
struct Demangle {
  bool has_style;
  DemangleStyle style;
  Str original;
  Str suffix;
};

// The name was in neither scheme.
struct TryDemangleError {
  friend constexpr bool operator==(TryDemangleError, TryDemangleError) {
    return true;
  }
};

// Classifies `name`; never fails (an unrecognised name has no style and
// prints unchanged). Only the bytes of `name` are read; they need not be
// UTF-8.
VELK_EXPORT Demangle demangle(Str name);

// Like `demangle`, but an unrecognised name is an error.
VELK_EXPORT result::Result<Demangle, TryDemangleError> try_demangle(Str name);

} // namespace velk::core::demangle

namespace velk::core::fmt {

// The demangled name followed by the suffix; the alternate flag selects the
// short form. Fails only when the sink fails.
template <> struct Display<demangle::Demangle> {
  VELK_EXPORT static Result fmt(const demangle::Demangle &d, Formatter &f);
};

// The same text as Display.
template <> struct Debug<demangle::Demangle> {
  static Result fmt(const demangle::Demangle &d, Formatter &f) {
    return Display<demangle::Demangle>::fmt(d, f);
  }
};

// The rendering of the mangled part alone, without the size limit.
template <> struct Display<demangle::DemangleStyle> {
  VELK_EXPORT static Result fmt(const demangle::DemangleStyle &s, Formatter &f);
};

} // namespace velk::core::fmt
