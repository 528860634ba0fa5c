// The panic handler.
//
// Until panics unwind, every panic is reported and ends the process: the
// report goes through the raw standard-error writer and the process aborts.
// This is the one place the unwinding panic machinery replaces.
#include "core/src/fmt/format_args.h"
#include "core/src/macros/attributes.h"
#include "core/src/panic/panic_info.h"
#include "std/src/sys/pal/unix/abort.h"
#include "std/src/sys/stdio/unix.h"

namespace velk::std::panicking {

// Collects the report so that a short one reaches standard error in a single
// write and cannot interleave with another thread's; a longer one is written
// in buffer-sized parts. Write errors are dropped: there is nowhere left to
// report them.
class ReportBuffer {
public:
  core::fmt::Result write_str(Str s) {
    while (s.len() > CAPACITY - used) {
      usize take = CAPACITY - used;
      append(s.substr_unchecked(0, take));
      flush();
      s = s.substr_unchecked(take, s.len());
    }
    append(s);
    return Ok();
  }

  void flush() {
    if (used == 0)
      return;
    const Str parts[] = {Str(bytes, used)};
    (void)sys::stdio::write_stderr_raw(parts);
    used = 0;
  }

private:
  static constexpr usize CAPACITY = 512;

  void append(Str s) {
    __builtin_memcpy(bytes + used, s.as_ptr(), s.len());
    used += s.len();
  }

  char bytes[CAPACITY];
  usize used = 0;
};

[[noreturn]] static void report_and_abort(const core::panic::PanicInfo *info) {
  const core::panic::Location &loc = *info->location;
  ReportBuffer out;
  (void)velk::write<"panicked at {}:{}:{}:\n{}\n">(
      out, Str(loc.file, loc.file_len), loc.line, loc.col, *info->message);
  out.flush();
  sys::pal::unix::abort_internal();
}

} // namespace velk::std::panicking

extern "C" VELK_EXPORT void
velk_begin_unwind(const velk::core::panic::PanicInfo *info) {
  velk::std::panicking::report_and_abort(info);
}
