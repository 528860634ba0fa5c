// Registering a thread-local destructor to run when the calling thread
// exits.
//
//   static constinit thread_local Buffer BUF;   // trivially destructible
//   register_(&BUF, &free_buffer);               // free_buffer(&BUF) at exit
//
// Destructors of one thread run in the reverse order of their registration,
// after the thread's own function has returned. The main thread's run when
// the process exits through the C library's `exit`, but only when the C
// library does the registration: the fallback list is emptied by a
// thread-exit key destructor, which `exit` does not run.
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"

namespace velk::std::sys::thread_local_::destructors::linux_like {

using Destructor = void (*)(void *data);

// Arranges for `destructor(data)` to run when the calling thread exits: by
// the C library itself when it offers `__cxa_thread_atexit_impl`, otherwise
// through the library's own list (std/src/sys/thread_local/destructors/
// list.h). A destructor may register further destructors; they run too.
VELK_EXPORT void register_(void *data, Destructor destructor);

// Whether this process registers through the C library rather than the
// list.
[[nodiscard]] bool has_cxa_thread_atexit_impl();

} // namespace velk::std::sys::thread_local_::destructors::linux_like
