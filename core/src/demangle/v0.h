// The version-0 scheme: "_R" followed by a path in a compact grammar of
// paths, generic arguments, types, constants and back-references.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/primitive.h"
#include "core/src/str/str.h"

namespace velk::core::demangle::v0 {

// Deepest nesting of paths, types and constants the printer follows.
inline constexpr u32 MAX_DEPTH = 500;

// Recognises `name` (after any ".llvm." cut): on success `inner` is the
// grammar text after the prefix and `suffix` what follows the symbol's
// paths. Validation reads each byte at most once: back-references are
// checked to point backwards but not followed.
bool parse(Str name, Str &inner, Str &suffix);

// Writes the symbol's main path from `inner`; the alternate flag of `f`
// selects the short form. Invalid syntax and nesting beyond MAX_DEPTH are
// written into the text; the result is an error only when `f` fails.
fmt::Result display(Str inner, fmt::Formatter &f);

} // namespace velk::core::demangle::v0
