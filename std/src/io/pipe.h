// Anonymous pipes: `io::pipe()` returns the two ends of a new pipe, each
// owning one close-on-exec descriptor.
//
//   VELK_TRY_ASSIGN(io::Pipe p, io::pipe());
//   VELK_TRY(p.writer.write_all(bytes));
//   p.writer = ...;                 // dropping the writer ends the stream
//   VELK_TRY(p.reader.read_to_end(out));
//
// Both ends carry the shared descriptor surface of
// std/src/sys/fd/descriptor.h: from_raw_fd, as_fd, as_raw_fd, into_raw_fd,
// try_clone, set_nonblocking, set_cloexec, is_terminal and the Debug form
// "PipeReader(FileDesc(OwnedFd { fd: 3 }))".
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/str/str.h"
#include "std/src/io/error.h"
#include "std/src/io/protocols.h"
#include "std/src/os/fd/owned.h"
#include "std/src/sys/fd/descriptor.h"
#include "std/src/sys/fd/posix/file_desc.h"
#include "std/src/sys/pal/posix/kernel_copy.h"

namespace velk::std::io {

// The reading end of a pipe.
class PipeReader final : public Read<PipeReader>,
                         public sys::fd::Descriptor<PipeReader> {
public:
  static constexpr Str DEBUG_NAME = "PipeReader";

  explicit PipeReader(sys::fd::posix::FileDesc fd)
      : inner(static_cast<sys::fd::posix::FileDesc &&>(fd)) {}

  [[nodiscard]] Result<usize> read(Slice<u8> buf) { return inner.read(buf); }
  [[nodiscard]] Result<usize> read_vectored(Slice<IoSliceMut> bufs) {
    return inner.read_vectored(bufs);
  }
  [[nodiscard]] bool is_read_vectored() const { return true; }
  [[nodiscard]] Result<Unit> read_buf(BorrowedCursor c) {
    return inner.read_buf(c);
  }

  // For io::copy: a pipe, splice's own ground.
  [[nodiscard]] sys::pal::posix::kernel_copy::CopyParams copy_params() const {
    return {sys::pal::posix::kernel_copy::FdMeta::pipe(), Some(as_raw_fd())};
  }
  [[nodiscard]] const sys::fd::posix::FileDesc &as_inner() const {
    return inner;
  }
  [[nodiscard]] sys::fd::posix::FileDesc &as_inner_mut() { return inner; }

private:
  sys::fd::posix::FileDesc inner;
};

// The writing end of a pipe.
class PipeWriter final : public Write<PipeWriter>,
                         public sys::fd::Descriptor<PipeWriter> {
public:
  static constexpr Str DEBUG_NAME = "PipeWriter";

  explicit PipeWriter(sys::fd::posix::FileDesc fd)
      : inner(static_cast<sys::fd::posix::FileDesc &&>(fd)) {}

  [[nodiscard]] Result<usize> write(Slice<const u8> buf) {
    return inner.write(buf);
  }
  [[nodiscard]] Result<usize> write_vectored(Slice<const IoSlice> bufs) {
    return inner.write_vectored(bufs);
  }
  [[nodiscard]] bool is_write_vectored() const { return true; }
  [[nodiscard]] Result<Unit> flush() { return Ok(); }

  // For io::copy: a pipe, splice's own ground.
  [[nodiscard]] sys::pal::posix::kernel_copy::CopyParams copy_params() const {
    return {sys::pal::posix::kernel_copy::FdMeta::pipe(), Some(as_raw_fd())};
  }
  [[nodiscard]] const sys::fd::posix::FileDesc &as_inner() const {
    return inner;
  }
  [[nodiscard]] sys::fd::posix::FileDesc &as_inner_mut() { return inner; }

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
