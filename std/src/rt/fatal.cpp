// The last-resort reports of the runtime.
#include "std/src/rt/fatal.h"

#include "std/src/process.h"
#include "std/src/sys/stdio/posix/stdio.h"

namespace velk::std::rt {

void fatal_runtime_error(Str message) {
  const Str parts[] = {"fatal runtime error: ", message, ", aborting\n"};
  (void)sys::stdio::posix::write_stderr_raw(parts);
  process::abort();
}

void handle_rt_panic(velk::alloc::boxed::BoxAny payload) {
  (void)payload.into_raw();
  fatal_runtime_error("initialization or cleanup bug");
}

} // namespace velk::std::rt
