// Thread-local destructor registration through the C library, with the
// library's own list as the fallback.
#include "std/src/sys/thread_local/destructors/linux_like.h"

#include "std/src/sys/thread_local/destructors/list.h"

// Present in glibc since 2.18. A weak reference, so that the library also
// loads on a C library without it; the address is then null.
extern "C" [[gnu::weak]] int
__cxa_thread_atexit_impl(void (*destructor)(void *), void *data,
                         void *dso_handle);
// This shared object's handle: the C library keeps the registered
// destructors' code loaded until they have run.
extern "C" [[gnu::visibility("hidden")]] void *__dso_handle;

namespace velk::std::sys::thread_local_::destructors::linux_like {

bool has_cxa_thread_atexit_impl() {
  return &__cxa_thread_atexit_impl != nullptr;
}

void register_(void *data, Destructor destructor) {
  if (has_cxa_thread_atexit_impl()) {
    (void)__cxa_thread_atexit_impl(destructor, data, &__dso_handle);
    return;
  }
  list::register_(data, destructor);
}

} // namespace velk::std::sys::thread_local_::destructors::linux_like
