// The abort of a thread-local destructor that unwinds.
#include "std/src/sys/thread_local/abort_on_dtor_unwind.h"

#include "std/src/sys/fatal/fatal.h"

namespace velk::std::sys::thread_local_::abort_on_dtor_unwind {

void DtorUnwindGuard::abort_unwinding() {
  fatal::fatal_runtime_error("thread local panicked on drop");
}

} // namespace velk::std::sys::thread_local_::abort_on_dtor_unwind
