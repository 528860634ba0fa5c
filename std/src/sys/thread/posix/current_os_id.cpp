// The kernel's id of the calling thread.
#include "std/src/sys/thread/posix/current_os_id.h"

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

// Present in glibc since 2.30. A weak reference, so that the library also
// loads on a C library without it; the address is then null.
extern "C" [[gnu::weak]] pid_t gettid(void);

namespace velk::std::sys::thread::posix {

static_assert(sizeof(pid_t) == sizeof(int));

detail::GettidFn detail::libc_gettid() { return &gettid; }

u64 detail::current_os_id_via(GettidFn fn) {
  if (fn != nullptr)
    return static_cast<u64>(static_cast<i64>(fn()));
  // gettid cannot fail, so there is no error to convert: the raw call
  // stands in for the missing C-library function without a wrapper.
  return static_cast<u64>(static_cast<i64>(::syscall(SYS_gettid)));
}

u64 current_os_id() { return detail::current_os_id_via(detail::libc_gettid()); }

} // namespace velk::std::sys::thread::posix
