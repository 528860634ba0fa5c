// The descriptor system calls, one typed wrapper each: one attempt, the
// fault-injection seam consulted first (by the call's name in
// fault_injection::Call), -1 and errno turned into the error, no retry.
//
//   namespace sc = sys::syscall::posix;
//   io::Result<usize> n = sc::read(fd, buf.as_ptr(), buf.len());
//   io::Result<RawFd> copy = sc::fcntl_dupfd_cloexec(fd, 3);
//   io::Result<RawFd> fd = sc::retry_on_interrupt(
//       [&] { return sc::open(path, flags, 0); });   // when EINTR is retried
//
// Counts pass through unclamped: the descriptor types clamp them to their
// limits. A short-count fault shortens a vectored call to a prefix of its
// first view. Flags and commands are the C library's values, which only
// code that includes the C headers names.
#pragma once

#include "core/src/primitive.h"
#include "std/src/io/error.h"
#include "std/src/io/io_slice.h"

namespace velk::std::sys::syscall::posix {

// A descriptor number as the kernel knows it.
using RawFd = i32;

// `read(fd, buf, len)`: the count read, 0 at end of file.
[[nodiscard]] io::Result<usize> read(RawFd fd, u8 *buf, usize len);
// `readv(fd, iov, count)`.
[[nodiscard]] io::Result<usize> readv(RawFd fd, const io::IoSliceMut *iov,
                                      int count);
// `pread64(fd, buf, len, offset)`.
[[nodiscard]] io::Result<usize> pread(RawFd fd, u8 *buf, usize len, u64 offset);
// `preadv(fd, iov, count, offset)`.
[[nodiscard]] io::Result<usize> preadv(RawFd fd, const io::IoSliceMut *iov,
                                       int count, u64 offset);
// `write(fd, buf, len)`: the count written.
[[nodiscard]] io::Result<usize> write(RawFd fd, const u8 *buf, usize len);
// `writev(fd, iov, count)`.
[[nodiscard]] io::Result<usize> writev(RawFd fd, const io::IoSlice *iov,
                                       int count);
// `pwrite64(fd, buf, len, offset)`.
[[nodiscard]] io::Result<usize> pwrite(RawFd fd, const u8 *buf, usize len,
                                       u64 offset);
// `pwritev(fd, iov, count, offset)`.
[[nodiscard]] io::Result<usize> pwritev(RawFd fd, const io::IoSlice *iov,
                                        int count, u64 offset);

// `close(fd)`. The number is released even when this reports an error, so
// a close is never retried.
io::Result<Unit> close(RawFd fd);
// `fcntl(fd, F_GETFD)`: the descriptor flags.
[[nodiscard]] io::Result<i32> fcntl_getfd(RawFd fd);
// `fcntl(fd, F_SETFD, flags)`.
[[nodiscard]] io::Result<Unit> fcntl_setfd(RawFd fd, i32 flags);
// `fcntl(fd, F_GETFL)`: the status flags and access mode.
[[nodiscard]] io::Result<i32> fcntl_getfl(RawFd fd);
// `fcntl(fd, F_DUPFD_CLOEXEC, min)`: a close-on-exec duplicate, the lowest
// free number from `min` on.
[[nodiscard]] io::Result<RawFd> fcntl_dupfd_cloexec(RawFd fd, RawFd min);
// `ioctl(fd, FIONBIO, &on)`, the flag as a 32-bit integer.
[[nodiscard]] io::Result<Unit> ioctl_fionbio(RawFd fd, bool on);
// `isatty(fd)`: Ok when `fd` refers to a terminal, else its error (ENOTTY
// for any other file, EBADF for a number that is not open).
[[nodiscard]] io::Result<Unit> isatty(RawFd fd);
// `dup(fd)`: the lowest free number, inheritable.
[[nodiscard]] io::Result<RawFd> dup(RawFd fd);

// Both ends of a new pipe, read end first.
struct PipeFds {
  RawFd read;
  RawFd write;
};
// `pipe2(fds, flags)`.
[[nodiscard]] io::Result<PipeFds> pipe2(i32 flags);
// `open(path, flags, mode)`: the new descriptor.
[[nodiscard]] io::Result<RawFd> open(const char *path, i32 flags, u32 mode);

// The C library's `struct pollfd`.
struct PollFd {
  RawFd fd;
  i16 events;
  i16 revents;
};
// `poll(fds, count, timeout_ms)`: the number of entries with events.
[[nodiscard]] io::Result<usize> poll(PollFd *fds, usize count, i32 timeout_ms);

} // namespace velk::std::sys::syscall::posix
