// The panic handler.
//
// Until panics unwind, every panic is reported and ends the process: the
// report goes through the raw standard-error writer and the process aborts.
// This is the one place the unwinding panic machinery replaces.
#include "core/src/panic/panic_info.h"
#include "core/src/macros/attributes.h"
#include "std/src/sys/pal/unix/abort.h"
#include "std/src/sys/stdio/unix.h"

namespace velk::std::panicking {

static constexpr usize DECIMAL_U32_LEN = 10;

static Str render_u32(u32 v, char (&buf)[DECIMAL_U32_LEN]) {
  usize i = DECIMAL_U32_LEN;
  do {
    buf[--i] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return Str(buf + i, DECIMAL_U32_LEN - i);
}

[[noreturn]] static void report_and_abort(const core::panic::PanicInfo* info) {
  char line[DECIMAL_U32_LEN];
  char col[DECIMAL_U32_LEN];
  const core::panic::Location& loc = *info->location;
  const Str head[] = {"panicked at ",
                      Str(loc.file, loc.file_len),
                      ":",
                      render_u32(loc.line, line),
                      ":",
                      render_u32(loc.col, col),
                      ":\n"};
  (void)sys::stdio::write_stderr_raw(head);
  // FIXME(fmt): render the whole message with core::fmt::write.
  (void)sys::stdio::write_stderr_raw(info->message->pieces);
  const Str tail[] = {"\n"};
  (void)sys::stdio::write_stderr_raw(tail);
  sys::pal::unix::abort_internal();
}

} // namespace velk::std::panicking

extern "C" VELK_EXPORT void
velk_begin_unwind(const velk::core::panic::PanicInfo* info) {
  velk::std::panicking::report_and_abort(info);
}
