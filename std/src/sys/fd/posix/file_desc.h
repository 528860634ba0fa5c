// `FileDesc`, the platform descriptor that every file, pipe and socket
// holds: one system call per operation, counts clamped to `READ_LIMIT`, at
// most `max_iov()` views per vectored call, no retry on EINTR (the
// composite operations of the stream protocols retry).
//
//   FileDesc fd(OwnedFd::from_raw_fd(raw));
//   io::Result<usize> n = fd.read(buf);          // one read(2)
//   VELK_TRY(fd.write_all(bytes));               // retries EINTR, short writes
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"
#include "std/src/io/error.h"
#include "std/src/io/io_slice.h"
#include "std/src/io/protocols.h"
#include "std/src/os/fd/owned.h"
#include "std/src/sys/pal/posix/kernel_copy.h"

namespace velk::std::sys::fd::posix {

using os::fd::BorrowedFd;
using os::fd::OwnedFd;
using os::fd::RawFd;

// The largest count passed to one read or write.
inline constexpr usize READ_LIMIT = (usize{1} << 63) - 1;
// The largest number of views passed to one readv or writev.
[[nodiscard]] constexpr usize max_iov() { return 1024; }

class FileDesc final : public io::Read<FileDesc>, public io::Write<FileDesc> {
public:
  explicit FileDesc(OwnedFd fd) : owned(static_cast<OwnedFd &&>(fd)) {}
  // Takes ownership of `fd`; panics with "fd != -1" when it is -1.
  [[nodiscard]] static FileDesc from_raw_fd(RawFd fd) {
    return FileDesc(OwnedFd::from_raw_fd(fd));
  }

  // `read(fd, buf, min(len, READ_LIMIT))`.
  [[nodiscard]] VELK_EXPORT io::Result<usize> read(Slice<u8> buf) const;
  // As read, into the cursor's tail, which advances by the count.
  [[nodiscard]] VELK_EXPORT io::Result<Unit>
  read_buf(io::BorrowedCursor cursor) const;
  // `readv` of at most max_iov() views.
  [[nodiscard]] VELK_EXPORT io::Result<usize>
  read_vectored(Slice<io::IoSliceMut> bufs) const;
  [[nodiscard]] bool is_read_vectored() const { return true; }
  // `pread64` at `offset`.
  [[nodiscard]] VELK_EXPORT io::Result<usize> read_at(Slice<u8> buf,
                                                      u64 offset) const;
  // As read_at, into the cursor's tail.
  [[nodiscard]] VELK_EXPORT io::Result<Unit>
  read_buf_at(io::BorrowedCursor cursor, u64 offset) const;
  // `preadv` of at most max_iov() views at `offset`.
  [[nodiscard]] VELK_EXPORT io::Result<usize>
  read_vectored_at(Slice<io::IoSliceMut> bufs, u64 offset) const;

  // `write(fd, buf, min(len, READ_LIMIT))`.
  [[nodiscard]] VELK_EXPORT io::Result<usize> write(Slice<const u8> buf) const;
  // `writev` of at most max_iov() views.
  [[nodiscard]] VELK_EXPORT io::Result<usize>
  write_vectored(Slice<const io::IoSlice> bufs) const;
  [[nodiscard]] bool is_write_vectored() const { return true; }
  // `pwrite64` at `offset`.
  [[nodiscard]] VELK_EXPORT io::Result<usize> write_at(Slice<const u8> buf,
                                                       u64 offset) const;
  // `pwritev` of at most max_iov() views at `offset`.
  [[nodiscard]] VELK_EXPORT io::Result<usize>
  write_vectored_at(Slice<const io::IoSlice> bufs, u64 offset) const;
  // Descriptors buffer nothing.
  [[nodiscard]] io::Result<Unit> flush() const { return Ok(); }

  // Sets FD_CLOEXEC unless it is set already.
  [[nodiscard]] VELK_EXPORT io::Result<Unit> set_cloexec() const;
  // `ioctl(FIONBIO)`.
  [[nodiscard]] VELK_EXPORT io::Result<Unit> set_nonblocking(bool on) const;
  // A close-on-exec duplicate at 3 or above.
  [[nodiscard]] VELK_EXPORT io::Result<FileDesc> duplicate() const;
  [[nodiscard]] io::Result<FileDesc> try_clone() const { return duplicate(); }

  // For io::copy: the descriptor's attributes (statx or fstat64).
  [[nodiscard]] pal::posix::kernel_copy::CopyParams copy_params() const {
    return {pal::posix::kernel_copy::fd_to_meta(as_raw_fd()),
            Some(as_raw_fd())};
  }

  // Whether the descriptor refers to a terminal.
  [[nodiscard]] bool is_terminal() const { return owned.is_terminal(); }

  [[nodiscard]] BorrowedFd as_fd() const { return owned.as_fd(); }
  [[nodiscard]] RawFd as_raw_fd() const { return owned.as_raw_fd(); }
  [[nodiscard]] RawFd into_raw_fd() { return owned.into_raw_fd(); }
  [[nodiscard]] OwnedFd into_inner() { return static_cast<OwnedFd &&>(owned); }

private:
  OwnedFd owned;
};

} // namespace velk::std::sys::fd::posix

namespace velk::core::fmt {
// "FileDesc(OwnedFd { fd: 3 })".
template <> struct Debug<std::sys::fd::posix::FileDesc> {
  VELK_EXPORT static Result fmt(const std::sys::fd::posix::FileDesc &fd,
                                Formatter &f);
};
} // namespace velk::core::fmt
