// Terminating the process through the C library's exit, and work registered
// to run then.
#include "std/src/sys/pal/posix/exit.h"

#include "std/src/sys/exit_guard/posix/exit_guard.h"

#include <stdlib.h>

extern "C" int __cxa_atexit(void (*handler)(void *), void *context,
                            void *dso_handle);
// This shared object's handle: the C library runs the handlers registered
// with it when the object is unloaded, before its code goes away.
extern "C" [[gnu::visibility("hidden")]] void *__dso_handle;

namespace velk::std::sys::pal::posix::os {

void exit(i32 code) {
  exit_guard::posix::unique_thread_exit();
  ::exit(code);
}

bool at_exit(void (*handler)(void *), void *context) {
  return __cxa_atexit(handler, context, &__dso_handle) == 0;
}

} // namespace velk::std::sys::pal::posix::os
