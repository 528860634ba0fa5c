// The printing entry points.
#include "std/src/io/stdio/print.h"

#include "core/src/macros/panic.h"
#include "core/src/str/str.h"
#include "std/src/io/stdio/capture.h"
#include "std/src/io/stdio/stdio.h"

namespace velk::std::io::stdio {

// Offers formatted text to the thread's capture first and writes to the stream only when no
// capture took it. A write error becomes a panic that names the stream by `label`, except in
// attempt_print_to_stderr, which discards it.
template <class S>
static void print_to(const core::fmt::Arguments &args, S stream, Str label) {
  if (print_to_buffer_if_capture_used(args))
    return;
  Result<Unit> r = stream.write_fmt(args);
  if (r.is_err())
    VELK_PANIC("failed printing to {}: {}", label, r.error_ref());
}

void _print(const core::fmt::Arguments &args) {
  print_to(args, stdout(), "stdout");
}

void _eprint(const core::fmt::Arguments &args) {
  print_to(args, stderr(), "stderr");
}

void attempt_print_to_stderr(const core::fmt::Arguments &args) {
  // A captured message ends here, so it never also reaches standard error.
  if (print_to_buffer_if_capture_used(args))
    return;
  (void)stderr().write_fmt(args);
}

} // namespace velk::std::io::stdio
