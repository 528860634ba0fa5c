// How much backtrace a panic report prints: chosen once from the
// environment variable VELK_BACKTRACE, or set by the program.
//
//   panic::set_backtrace_style(BacktraceStyle::Off);  // quiet reports
//   Option<BacktraceStyle> s = panic::get_backtrace_style();
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"

namespace velk::std::panic {

enum class BacktraceStyle : u8 {
  // The frames between the short-backtrace markers.
  Short = 0,
  // Every frame.
  Full = 1,
  // No frames; the first report prints a note on how to get them.
  Off = 2,
};

// The style + 1 once decided, 0 before.
extern constinit Atomic<u8> SHOULD_CAPTURE;

// The style: the one set last, else the one VELK_BACKTRACE chose (unset or
// "0": Off; "full": Full; any other value, the empty one too: Short), read
// from the environment at most once per process. Always Some here; None is
// for builds without backtrace support.
[[nodiscard]] VELK_EXPORT Option<BacktraceStyle> get_backtrace_style();

// Makes `style` the style from now on, whatever was decided before.
VELK_EXPORT void set_backtrace_style(BacktraceStyle style);

} // namespace velk::std::panic
