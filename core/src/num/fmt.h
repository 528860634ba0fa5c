// The rendered form of a number as the digit algorithms produce it, under
// the names of the number modules: a sign and parts (zero runs, small
// numbers, literal bytes), measured with `len` and rendered into a byte
// buffer with `write`.
//
//   u8 out[32];
//   Option<usize> n = parts.write(out);   // nothing when `out` is too short
#pragma once

#include "core/src/fmt/formatter.h"

namespace velk::core::num::fmt {

using Formatted = core::fmt::FormattedParts;
using Part = core::fmt::FormatPart;

} // namespace velk::core::num::fmt
