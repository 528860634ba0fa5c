// Anonymous pipes: `io::pipe()` returns the two ends of a new pipe, each
// owning one close-on-exec descriptor.
//
//   VELK_TRY_ASSIGN(io::Pipe p, io::pipe());
//   VELK_TRY(p.writer.write_all(bytes));
//   p.writer = ...;                        // dropping the writer ends the
//   stream VELK_TRY(p.reader.read_to_end(out));
#pragma once

#include "core/src/macros/attributes.h"
#include "std/src/io/error.h"
#include "std/src/io/protocols.h"
#include "std/src/os/fd/owned.h"
#include "std/src/sys/fd/posix/file_desc.h"
#include "std/src/sys/pal/posix/kernel_copy.h"

namespace velk::std::io {

// The reading end of a pipe.
class PipeReader final : public Read<PipeReader> {
public:
  explicit PipeReader(sys::fd::posix::FileDesc fd)
      : inner(static_cast<sys::fd::posix::FileDesc &&>(fd)) {}
  // Takes ownership of `fd`; panics with "fd != -1" when it is -1.
  [[nodiscard]] static PipeReader from_raw_fd(os::fd::RawFd fd) {
    return PipeReader(sys::fd::posix::FileDesc::from_raw_fd(fd));
  }

  [[nodiscard]] Result<usize> read(Slice<u8> buf) { return inner.read(buf); }
  [[nodiscard]] Result<usize> read_vectored(Slice<IoSliceMut> bufs) {
    return inner.read_vectored(bufs);
  }
  [[nodiscard]] bool is_read_vectored() const { return true; }
  [[nodiscard]] Result<Unit> read_buf(BorrowedCursor c) {
    return inner.read_buf(c);
  }

  // A second reader of the same pipe, close-on-exec, at 3 or above.
  [[nodiscard]] Result<PipeReader> try_clone() const {
    VELK_TRY_ASSIGN(sys::fd::posix::FileDesc fd, inner.duplicate());
    return Ok(PipeReader(static_cast<sys::fd::posix::FileDesc &&>(fd)));
  }
  // For io::copy: a pipe, splice's own ground.
  [[nodiscard]] sys::pal::posix::kernel_copy::CopyParams copy_params() const {
    return {sys::pal::posix::kernel_copy::FdMeta::pipe(), Some(as_raw_fd())};
  }
  // Whether the descriptor refers to a terminal.
  [[nodiscard]] bool is_terminal() const { return inner.is_terminal(); }
  [[nodiscard]] os::fd::BorrowedFd as_fd() const { return inner.as_fd(); }
  [[nodiscard]] os::fd::RawFd as_raw_fd() const { return inner.as_raw_fd(); }
  [[nodiscard]] const sys::fd::posix::FileDesc &as_inner() const {
    return inner;
  }

private:
  sys::fd::posix::FileDesc inner;
};

// The writing end of a pipe.
class PipeWriter final : public Write<PipeWriter> {
public:
  explicit PipeWriter(sys::fd::posix::FileDesc fd)
      : inner(static_cast<sys::fd::posix::FileDesc &&>(fd)) {}
  [[nodiscard]] static PipeWriter from_raw_fd(os::fd::RawFd fd) {
    return PipeWriter(sys::fd::posix::FileDesc::from_raw_fd(fd));
  }

  [[nodiscard]] Result<usize> write(Slice<const u8> buf) {
    return inner.write(buf);
  }
  [[nodiscard]] Result<usize> write_vectored(Slice<const IoSlice> bufs) {
    return inner.write_vectored(bufs);
  }
  [[nodiscard]] bool is_write_vectored() const { return true; }
  [[nodiscard]] Result<Unit> flush() { return Ok(); }

  [[nodiscard]] Result<PipeWriter> try_clone() const {
    VELK_TRY_ASSIGN(sys::fd::posix::FileDesc fd, inner.duplicate());
    return Ok(PipeWriter(static_cast<sys::fd::posix::FileDesc &&>(fd)));
  }
  // For io::copy: a pipe, splice's own ground.
  [[nodiscard]] sys::pal::posix::kernel_copy::CopyParams copy_params() const {
    return {sys::pal::posix::kernel_copy::FdMeta::pipe(), Some(as_raw_fd())};
  }
  // Whether the descriptor refers to a terminal.
  [[nodiscard]] bool is_terminal() const { return inner.is_terminal(); }
  [[nodiscard]] os::fd::BorrowedFd as_fd() const { return inner.as_fd(); }
  [[nodiscard]] os::fd::RawFd as_raw_fd() const { return inner.as_raw_fd(); }
  [[nodiscard]] const sys::fd::posix::FileDesc &as_inner() const {
    return inner;
  }

private:
  sys::fd::posix::FileDesc inner;
};

struct Pipe {
  PipeReader reader;
  PipeWriter writer;
};

// A new anonymous pipe (`pipe2` with O_CLOEXEC).
[[nodiscard]] VELK_EXPORT Result<Pipe> pipe();

} // namespace velk::std::io
