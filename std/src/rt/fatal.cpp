// The last-resort report of a broken runtime invariant.
#include "std/src/rt/fatal.h"

#include "std/src/sys/pal/unix/abort.h"
#include "std/src/sys/stdio/unix.h"

namespace velk::std::rt {

void fatal_runtime_error(Str message) {
  const Str parts[] = {"fatal runtime error: ", message, ", aborting\n"};
  (void)sys::stdio::write_stderr_raw(parts);
  sys::pal::unix::abort_internal();
}

} // namespace velk::std::rt
