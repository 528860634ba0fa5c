// Terminating the process through the C library's exit.
#include "std/src/sys/pal/unix/exit.h"

#include "std/src/sys/exit_guard/unix.h"

#include <stdlib.h>

namespace velk::std::sys::pal::unix::os {

void exit(i32 code) {
  exit_guard::unique_thread_exit();
  ::exit(code);
}

} // namespace velk::std::sys::pal::unix::os
