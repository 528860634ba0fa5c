// The core panic entry points: each builds a PanicInfo and hands it to the
// panic handler.
#include "core/src/panicking.h"

#include "core/src/fmt/formatter.h"
#include "core/src/macros/hardened.h"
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

static fmt::Result write_message(const void *message, fmt::Formatter &f) {
  return f.write_str(*static_cast<const Str *>(message));
}

void precondition_failed(const char *message, usize length,
                         const Location &location) {
  Str text(message, length);
  const Str pieces[] = {"unsafe precondition violated: "};
  const fmt::rt::Argument args[] = {
      fmt::rt::Argument::new_value(&text, &write_message)};
  panic_nounwind_fmt(fmt::Arguments{pieces, args, {}}, false, location);
}

} // namespace velk::core::panicking
