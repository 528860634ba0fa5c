// The standard descriptors at the platform level.
#include "std/src/sys/stdio/posix/stdio.h"

#include "std/src/sys/fd/posix/file_desc.h"

#include <cerrno>
#include <sys/uio.h>
#include <unistd.h>

namespace velk::std::sys::stdio::posix {

using fd::posix::FileDesc;

// Runs `op` on a FileDesc for descriptor `raw` that is never closed: the
// standard descriptors belong to the process, not to a stream.
template <class F> static auto on_fd(int raw, F &&op) {
  FileDesc fd = FileDesc::from_raw_fd(raw);
  auto r = op(fd);
  (void)fd.into_raw_fd();
  return r;
}

io::Result<usize> Stdin::read(Slice<u8> buf) {
  return on_fd(STDIN_FILENO, [&](FileDesc &fd) { return fd.read(buf); });
}

io::Result<Unit> Stdin::read_buf(io::BorrowedCursor cursor) {
  return on_fd(STDIN_FILENO, [&](FileDesc &fd) { return fd.read_buf(cursor); });
}

io::Result<usize> Stdin::read_vectored(Slice<io::IoSliceMut> bufs) {
  return on_fd(STDIN_FILENO,
               [&](FileDesc &fd) { return fd.read_vectored(bufs); });
}

template <int FD> io::Result<usize> StdWriter<FD>::write(Slice<const u8> buf) {
  return on_fd(FD, [&](FileDesc &fd) { return fd.write(buf); });
}

template <int FD>
io::Result<usize> StdWriter<FD>::write_vectored(Slice<const io::IoSlice> bufs) {
  return on_fd(FD, [&](FileDesc &fd) { return fd.write_vectored(bufs); });
}

template class StdWriter<1>;
template class StdWriter<2>;

bool is_ebadf(const io::Error &err) {
  return err.raw_os_error() == Some(EBADF);
}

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
    // Raw, not through the wrapper: this is the last-resort writer of the
    // fatal-error path, which a planned fault must never silence, and it
    // must stay usable where nothing above the C library may run.
    ssize_t n = ::writev(STDERR_FILENO, next, static_cast<int>(count));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return errno == EBADF;
    }
    usize written = static_cast<usize>(n);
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

} // namespace velk::std::sys::stdio::posix
