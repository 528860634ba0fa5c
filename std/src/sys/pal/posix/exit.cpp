// Terminating the process through the C library's exit.
#include "std/src/sys/pal/posix/exit.h"

#include "std/src/sys/exit_guard/posix/exit_guard.h"

#include <stdlib.h>

namespace velk::std::sys::pal::posix::os {

void exit(i32 code) {
  exit_guard::posix::unique_thread_exit();
  ::exit(code);
}

} // namespace velk::std::sys::pal::posix::os
