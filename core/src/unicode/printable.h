// Whether a character is shown as itself in debug output.
#pragma once

#include "core/src/char/char.h"
#include "core/src/macros/attributes.h"

namespace velk::core::unicode::printable {

// True unless c is of general category Cc, Cf, Cs, Co, Cn, Zl, Zp or Zs;
// the space U+0020 is printable.
[[nodiscard]] VELK_EXPORT bool is_printable(Char c);

} // namespace velk::core::unicode::printable
