// The panic of a floating-point clamp whose bounds are out of order or NaN.
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"

namespace velk::core::num {

// "min > max, or either was NaN. min = {min:?}, max = {max:?}"; unwinds.
[[noreturn]] VELK_EXPORT void
float_clamp_failed(f32 min, f32 max,
                   const panic::Location &location = panic::Location::caller());
[[noreturn]] VELK_EXPORT void
float_clamp_failed(f64 min, f64 max,
                   const panic::Location &location = panic::Location::caller());

} // namespace velk::core::num
