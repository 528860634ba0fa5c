// getcwd, grown until the directory's name fits.
#include "std/src/sys/env/posix/current_dir.h"

#include <errno.h>
#include <unistd.h>

namespace velk::std::sys::env::posix {

static constexpr usize FIRST_CAPACITY = 512;

io::Result<alloc::vec::Vec<u8>> current_dir() {
  alloc::vec::Vec<u8> buf = alloc::vec::Vec<u8>::with_capacity(FIRST_CAPACITY);
  for (;;) {
    char *p = reinterpret_cast<char *>(buf.as_mut_ptr());
    if (::getcwd(p, buf.capacity()) != nullptr) {
      usize n = __builtin_strlen(p);
      buf.set_len(n);
      buf.shrink_to_fit();
      return Ok(static_cast<alloc::vec::Vec<u8> &&>(buf));
    }
    int error = errno;
    if (error != ERANGE)
      return Err(io::Error::from_raw_os_error(error));
    buf.reserve(buf.capacity() * 2);
  }
}

} // namespace velk::std::sys::env::posix
