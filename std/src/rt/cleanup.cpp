// The runtime's shutdown work, run at most once per process.
#include "std/src/rt/cleanup.h"

#include "std/src/io/stdio/stdio.h"
#include "std/src/sys/pal/posix/stack_overflow.h"

namespace velk::std::rt {

constinit sync::Once CLEANUP;

static void run_shutdown_work() {
  io::stdio::cleanup();
  sys::pal::posix::stack_overflow::cleanup();
}

void cleanup() {
  CLEANUP.call_once([] { run_shutdown_work(); });
}

} // namespace velk::std::rt
