// The raw standard streams: the platform streams of descriptors 0, 1 and 2
// with one rule added, that a closed descriptor is not an error. Writing to
// a closed one succeeds as if into a bottomless sink; reading from a closed
// one reads the end of the stream (an exact read then fails with "failed
// to fill whole buffer"). Every other error passes through.
//
//   StdoutRaw out;
//   VELK_TRY(out.write_all(bytes));   // Ok also with descriptor 1 closed
//
// No buffering and no locking: the buffered, locked streams of
// std/src/io/stdio/stdio.h sit on top of these.
#pragma once

#include "alloc/src/string.h"
#include "core/src/fmt/formatter.h"
#include "core/src/io/borrowed_buf.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "std/src/io/error.h"
#include "std/src/io/error/const_errors.h"
#include "std/src/io/io_slice.h"
#include "std/src/io/protocols.h"
#include "std/src/sys/stdio/unix.h"

namespace velk::std::io::stdio {

// `r`, or `on_ebadf` in its place when it failed with EBADF.
template <class T>
[[nodiscard]] Result<T> handle_ebadf(Result<T> r, T on_ebadf) {
  if (r.is_err() && sys::stdio::is_ebadf(r.error_ref()))
    return Ok(static_cast<T &&>(on_ebadf));
  return r;
}

class StdinRaw final : public Read<StdinRaw> {
public:
  constexpr StdinRaw() = default;

  [[nodiscard]] Result<usize> read(Slice<u8> buf) {
    return handle_ebadf(inner.read(buf), usize{0});
  }
  [[nodiscard]] Result<Unit> read_buf(BorrowedCursor cursor) {
    return handle_ebadf(inner.read_buf(cursor), Unit{});
  }
  [[nodiscard]] Result<usize> read_vectored(Slice<IoSliceMut> bufs) {
    return handle_ebadf(inner.read_vectored(bufs), usize{0});
  }
  [[nodiscard]] bool is_read_vectored() const {
    return inner.is_read_vectored();
  }
  [[nodiscard]] Result<usize> read_to_end(ByteVec &buf) {
    return handle_ebadf(inner.read_to_end(buf), usize{0});
  }
  [[nodiscard]] Result<usize> read_to_string(String &buf) {
    return handle_ebadf(inner.read_to_string(buf), usize{0});
  }
  [[nodiscard]] Result<Unit> read_exact(Slice<u8> buf) {
    return exact_eof(inner.read_exact(buf));
  }
  [[nodiscard]] Result<Unit> read_buf_exact(BorrowedCursor cursor) {
    return exact_eof(inner.read_buf_exact(cursor));
  }

private:
  static Result<Unit> exact_eof(Result<Unit> r) {
    if (r.is_err() && sys::stdio::is_ebadf(r.error_ref()))
      return Err(
          Error::from_static_message(error::const_errors::READ_EXACT_EOF));
    return r;
  }

  sys::stdio::Stdin inner;
};

// Standard output (`W` = sys::stdio::Stdout) or standard error.
template <class W> class StdWriterRaw final : public Write<StdWriterRaw<W>> {
public:
  constexpr StdWriterRaw() = default;

  [[nodiscard]] Result<usize> write(Slice<const u8> buf) {
    return handle_ebadf(inner.write(buf), buf.len());
  }
  [[nodiscard]] Result<usize> write_vectored(Slice<const IoSlice> bufs) {
    usize total = 0;
    for (const IoSlice &b : bufs)
      total += b.len();
    return handle_ebadf(inner.write_vectored(bufs), total);
  }
  [[nodiscard]] bool is_write_vectored() const {
    return inner.is_write_vectored();
  }
  [[nodiscard]] Result<Unit> flush() {
    return handle_ebadf(inner.flush(), Unit{});
  }
  [[nodiscard]] Result<Unit> write_all(Slice<const u8> buf) {
    return handle_ebadf(inner.write_all(buf), Unit{});
  }
  [[nodiscard]] Result<Unit> write_all_vectored(Slice<IoSlice> bufs) {
    return handle_ebadf(inner.write_all_vectored(bufs), Unit{});
  }
  [[nodiscard]] Result<Unit> write_fmt(const core::fmt::Arguments &args) {
    return handle_ebadf(inner.write_fmt(args), Unit{});
  }

private:
  W inner;
};

using StdoutRaw = StdWriterRaw<sys::stdio::Stdout>;
using StderrRaw = StdWriterRaw<sys::stdio::Stderr>;

} // namespace velk::std::io::stdio
