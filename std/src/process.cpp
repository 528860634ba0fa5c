// Leaving the process early.
#include "std/src/process.h"

#include "std/src/rt/cleanup.h"
#include "std/src/sys/pal/unix/abort.h"
#include "std/src/sys/pal/unix/exit.h"

namespace velk::std::process {

void exit(i32 code) {
  // Has to come first, because the call below does not return; a second run is skipped by the once
  // guard.
  rt::cleanup();
  sys::pal::unix::os::exit(code);
}

void abort() { sys::pal::unix::abort_internal(); }

} // namespace velk::std::process
