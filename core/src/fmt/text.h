// Display of the plain text-like values: string views, characters, booleans
// and the empty tuple; Debug of string views and characters.
#pragma once

#include "core/src/char/char.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/str/str.h"

namespace velk::core::fmt {

// The text, padded and truncated by the options (`Formatter::pad`).
template <> struct Display<Str> {
  static Result fmt(const Str &s, Formatter &f) { return f.pad(s); }
};

// The character; with a width or precision padded like a one-character
// string (so precision 0 prints nothing).
template <> struct Display<Char> {
  VELK_EXPORT static Result fmt(const Char &c, Formatter &f);
};

// The text between double quotes, escaped: printable ASCII other than the
// double quote and the backslash is written in runs, every other character
// through its debug escape (grapheme extenders and double quotes escaped,
// single quotes not).
template <> struct Debug<Str> {
  VELK_EXPORT static Result fmt(const Str &s, Formatter &f);
};

// The character between single quotes, through its debug escape (grapheme
// extenders and single quotes escaped, double quotes not).
template <> struct Debug<Char> {
  VELK_EXPORT static Result fmt(const Char &c, Formatter &f);
};

// "true" or "false", padded.
template <> struct Display<bool> {
  static Result fmt(const bool &b, Formatter &f) {
    return f.pad(b ? Str("true", 4) : Str("false", 5));
  }
};
template <> struct Debug<bool> {
  static Result fmt(const bool &b, Formatter &f) {
    return Display<bool>::fmt(b, f);
  }
};

// "()", padded.
template <> struct Display<Unit> {
  static Result fmt(const Unit &, Formatter &f) { return f.pad("()"); }
};
template <> struct Debug<Unit> {
  static Result fmt(const Unit &, Formatter &f) { return f.pad("()"); }
};

} // namespace velk::core::fmt
