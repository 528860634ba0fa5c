// The panic of a floating-point clamp whose bounds are out of order or NaN.
#include "core/src/num/clamp_panic.h"

#include "core/src/fmt/float.h"
#include "core/src/fmt/format_args.h"
#include "core/src/panicking.h"

namespace velk::core::num {

void float_clamp_failed(f32 min, f32 max, const panic::Location &location) {
  panicking::panic_fmt(
      fmt::format_args<"min > max, or either was NaN. min = {:?}, max = {:?}">(
          min, max),
      location);
}

void float_clamp_failed(f64 min, f64 max, const panic::Location &location) {
  panicking::panic_fmt(
      fmt::format_args<"min > max, or either was NaN. min = {:?}, max = {:?}">(
          min, max),
      location);
}

} // namespace velk::core::num
