// `PanicInfo`: what the panic handler receives from the core layer, and how
// it prints ("panicked at {location}:\n{message}").
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/rt.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"

namespace velk::core::panic {

// Layout: the fields in this order, read by the panic handler of whichever
// copy of the library is loaded.
struct PanicInfo {
  const fmt::Arguments *message;
  const Location *location;
  // False for a panic that must not unwind: the process aborts after the
  // panic hook has run.
  bool can_unwind;
  // The report leaves out the backtrace.
  bool force_no_backtrace;
};

} // namespace velk::core::panic

namespace velk::core::fmt {

// "panicked at " + location + ":\n" + the message.
template <> struct Display<panic::PanicInfo> {
  VELK_EXPORT static Result fmt(const panic::PanicInfo &info, Formatter &f);
};

} // namespace velk::core::fmt

// The panic handler. The core layer calls it for every panic; the std layer
// defines it.
extern "C" [[noreturn]] void
velk_begin_unwind(const velk::core::panic::PanicInfo *info);
