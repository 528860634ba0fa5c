// The fatal-error writer, over the raw standard-error writer and abort.
#include "std/src/sys/fatal/fatal.h"

#include "std/src/sys/pal/posix/abort.h"
#include "std/src/sys/stdio/posix/stdio.h"

namespace velk::std::sys::fatal {

void fatal_runtime_error(Str message) {
  const Str parts[] = {"fatal runtime error: ", message, ", aborting\n"};
  (void)stdio::posix::write_stderr_raw(parts);
  pal::posix::abort_internal();
}

} // namespace velk::std::sys::fatal
