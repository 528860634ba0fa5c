// The legacy scheme: "_ZN" { length element } "E", with "$..$" escapes in
// the elements and a trailing hash element "h" + hexadecimal digits.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/primitive.h"
#include "core/src/str/str.h"

namespace velk::core::demangle::legacy {

// A recognised legacy name: the elements and what follows the closing "E".
struct Parsed {
  Str inner;
  usize elements;
  Str suffix;
};

// Recognises `name` (after any ".llvm." cut); false when it is not legacy.
bool parse(Str name, Parsed &out);

// Writes the elements of `inner` joined by "::", escapes decoded; with the
// alternate flag of `f` a final hash element is left out.
fmt::Result display(Str inner, usize elements, fmt::Formatter &f);

} // namespace velk::core::demangle::legacy
