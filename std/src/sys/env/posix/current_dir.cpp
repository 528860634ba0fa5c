// The current directory, in a buffer grown until its name fits.
#include "std/src/sys/env/posix/current_dir.h"

#include <errno.h>

#include "std/src/sys/syscall/posix/cwd.h"

namespace velk::std::sys::env::posix {

static constexpr usize FIRST_CAPACITY = 512;

io::Result<alloc::vec::Vec<u8>> current_dir() {
  alloc::vec::Vec<u8> buf = alloc::vec::Vec<u8>::with_capacity(FIRST_CAPACITY);
  for (;;) {
    // Fetched anew each round, since the reserve below may move the buffer.
    char *p = reinterpret_cast<char *>(buf.as_mut_ptr());
    io::Result<Unit> r = syscall::posix::getcwd(p, buf.capacity());
    if (r.is_ok()) {
      // getcwd wrote through the raw pointer, so the vector's length is still 0 until it is set
      // here from the terminating NUL.
      buf.set_len(__builtin_strlen(p));
      buf.shrink_to_fit();
      return Ok(static_cast<alloc::vec::Vec<u8> &&>(buf));
    }
    if (r.error_ref().raw_os_error() != Some(ERANGE))
      return Err(static_cast<io::Result<Unit> &&>(r).take_error());
    // With the length at 0 this asks for twice the capacity in total: 512, then at least 1024.
    buf.reserve(buf.capacity() * 2);
  }
}

} // namespace velk::std::sys::env::posix
