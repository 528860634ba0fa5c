// `PanicInfo`: what the panic handler receives from the core layer.
#pragma once

#include "core/src/fmt/rt.h"
#include "core/src/panic/location.h"

namespace velk::core::panic {

struct PanicInfo {
  const fmt::Arguments *message;
  const Location *location;
  bool can_unwind;
  bool force_no_backtrace;
};

} // namespace velk::core::panic

// The panic handler. The core layer calls it for every panic; the std layer
// defines it.
extern "C" [[noreturn]] void
velk_begin_unwind(const velk::core::panic::PanicInfo *info);
