// The exact path of the float parser for what the fast algorithms cannot
// decide: the decimal's digits shifted by powers of two until the binary
// exponent and significand fall out.
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/num/dec2flt/float.h"
#include "core/src/slice/slice.h"

namespace velk::core::num::dec2flt {

// The literal `s` (accepted by parse_number) correctly rounded to format p.
[[nodiscard]] VELK_EXPORT BiasedFp parse_long_mantissa(const FloatParams &p,
                                                       Slice<const u8> s);

} // namespace velk::core::num::dec2flt
