// The entry points through which a broken contract becomes a panic.
//
//   if (len > cap) core::panicking::panic("length exceeds capacity");
#pragma once

#include "core/src/fmt/rt.h"
#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/str/str.h"

namespace velk::core::panicking {

using panic::Location;

// A panic with a formatted message; unwinds.
[[noreturn]] VELK_EXPORT void
panic_fmt(const fmt::Arguments &args,
          const Location &location = Location::caller());
// A panic with a fixed message; unwinds.
[[noreturn]] VELK_EXPORT void
panic(Str message, const Location &location = Location::caller());
// A panic that may not unwind: the process aborts after the report.
[[noreturn]] VELK_EXPORT void
panic_nounwind_fmt(const fmt::Arguments &args, bool force_no_backtrace,
                   const Location &location = Location::caller());
[[noreturn]] VELK_EXPORT void
panic_nounwind(Str message, const Location &location = Location::caller());
[[noreturn]] VELK_EXPORT void
panic_nounwind_nobacktrace(Str message,
                           const Location &location = Location::caller());

} // namespace velk::core::panicking
