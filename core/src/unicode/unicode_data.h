// Unicode 17.0.0 property lookups and case mappings over the generated
// tables of unicode_data_tables.h.
//
// These are the table halves of the character tests of
// core/src/char/methods.h, which decide ASCII by direct comparison and call
// in here only above it:
//
//   if (c.to_u32() >= 0x80 && unicode_data::alphabetic::lookup_slow(c)) ...
//   unicode_data::conversions::to_upper(U'\u00DF').chars; // 'S', 'S', NUL
#pragma once

#include "core/src/char/char.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"

namespace velk::core::unicode::unicode_data {

// Each lookup_slow answers for the whole range of characters; below 0x80 it
// answers false, and the ASCII rule of its character test applies instead.

namespace alphabetic {
// Derived property Alphabetic.
[[nodiscard]] VELK_EXPORT bool lookup_slow(Char c);
} // namespace alphabetic

namespace case_ignorable {
// Derived property Case_Ignorable.
[[nodiscard]] VELK_EXPORT bool lookup_slow(Char c);
} // namespace case_ignorable

namespace cased {
// Derived property Cased.
[[nodiscard]] VELK_EXPORT bool lookup_slow(Char c);
} // namespace cased

namespace grapheme_extend {
// Derived property Grapheme_Extend (no character below U+0300 has it).
[[nodiscard]] VELK_EXPORT bool lookup_slow(Char c);
} // namespace grapheme_extend

namespace n {
// General categories Nd, Nl and No.
[[nodiscard]] VELK_EXPORT bool lookup_slow(Char c);
} // namespace n

namespace lowercase {
// Derived property Lowercase; false below U+00AA.
[[nodiscard]] VELK_EXPORT bool lookup(Char c);
} // namespace lowercase

namespace uppercase {
// Derived property Uppercase; false below U+00C0.
[[nodiscard]] VELK_EXPORT bool lookup(Char c);
} // namespace uppercase

namespace white_space {
// Property White_Space, for every character including ASCII.
[[nodiscard]] VELK_EXPORT bool lookup(Char c);
} // namespace white_space

namespace conversions {

// A case mapping: one to three characters, the unused positions NUL. (No
// mapping produces NUL, so the first NUL ends it.)
struct CaseMapping {
  Char chars[3];

  friend constexpr bool operator==(const CaseMapping &,
                                   const CaseMapping &) = default;
};

// The full (context-free) lower and upper case mappings; a character
// without one maps to itself. The final-sigma rule is the string
// conversion's.
[[nodiscard]] VELK_EXPORT CaseMapping to_lower(Char c);
[[nodiscard]] VELK_EXPORT CaseMapping to_upper(Char c);

} // namespace conversions

} // namespace velk::core::unicode::unicode_data
