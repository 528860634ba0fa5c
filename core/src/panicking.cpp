// The core panic entry points: each builds a PanicInfo and hands it to the
// panic handler.
#include "core/src/panicking.h"

#include "core/src/panic/panic_info.h"

namespace velk::core::panicking {

static void begin(const fmt::Arguments &args, const Location &location,
                  bool can_unwind, bool force_no_backtrace) {
  panic::PanicInfo info{&args, &location, can_unwind, force_no_backtrace};
  velk_begin_unwind(&info);
}

void panic_fmt(const fmt::Arguments &args, const Location &location) {
  begin(args, location, true, false);
  __builtin_unreachable();
}

void panic(Str message, const Location &location) {
  const Str pieces[1] = {message};
  panic_fmt(fmt::Arguments::new_const(pieces), location);
}

void panic_nounwind_fmt(const fmt::Arguments &args, bool force_no_backtrace,
                        const Location &location) {
  begin(args, location, false, force_no_backtrace);
  __builtin_unreachable();
}

void panic_nounwind(Str message, const Location &location) {
  const Str pieces[1] = {message};
  panic_nounwind_fmt(fmt::Arguments::new_const(pieces), false, location);
}

void panic_nounwind_nobacktrace(Str message, const Location &location) {
  const Str pieces[1] = {message};
  panic_nounwind_fmt(fmt::Arguments::new_const(pieces), true, location);
}

} // namespace velk::core::panicking
