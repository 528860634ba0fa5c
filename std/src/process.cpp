// Leaving the process early.
#include "std/src/process.h"

#include "std/src/rt/cleanup.h"
#include "std/src/sys/pal/posix/abort.h"
#include "std/src/sys/pal/posix/exit.h"

namespace velk::std::process {

void exit(i32 code) {
  // This must come first: the call below does not return, and standard output would be left
  // unflushed.
  rt::cleanup();
  sys::pal::posix::os::exit(code);
}

void abort() { sys::pal::posix::abort_internal(); }

} // namespace velk::std::process
