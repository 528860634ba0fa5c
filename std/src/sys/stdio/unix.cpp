// Raw writes to descriptor 2.
#include "std/src/sys/stdio/unix.h"

#include <cerrno>
#include <sys/uio.h>
#include <unistd.h>

namespace velk::std::sys::stdio {

// Gathers the non-empty parts into a fixed array on the stack, so no allocation is needed, then
// repeats writev until all gathered bytes are out; non-empty parts after the sixteenth are left
// out.
static constexpr usize MAX_PARTS = 16;

bool write_stderr_raw(Slice<const Str> parts) {
  iovec iov[MAX_PARTS];
  usize count = 0;
  for (const Str &part : parts) {
    if (count == MAX_PARTS)
      break;
    if (part.is_empty())
      continue;
    iov[count].iov_base = const_cast<char *>(part.as_ptr());
    iov[count].iov_len = part.len();
    ++count;
  }
  iovec *next = iov;
  while (count > 0) {
    ssize_t n = ::writev(STDERR_FILENO, next, static_cast<int>(count));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return errno == EBADF;
    }
    usize written = static_cast<usize>(n);
    // Drops the entries written in full, then trims the one cut short: with lengths 5 and 7 and 8
    // bytes written, the second entry resumes at offset 3 with 4 left.
    while (count > 0 && written >= next->iov_len) {
      written -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<char *>(next->iov_base) + written;
      next->iov_len -= written;
    }
  }
  return true;
}

} // namespace velk::std::sys::stdio
