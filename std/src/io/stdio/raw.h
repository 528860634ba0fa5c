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
#include "std/src/sys/stdio/posix/stdio.h"

namespace velk::std::io::stdio {

class StdinRaw final : public Read<StdinRaw> {
public:
  constexpr StdinRaw() = default;

  [[nodiscard]] Result<usize> read(Slice<u8> buf);
  [[nodiscard]] Result<Unit> read_buf(BorrowedCursor cursor);
  [[nodiscard]] Result<usize> read_vectored(Slice<IoSliceMut> bufs);
  [[nodiscard]] bool is_read_vectored() const { return true; }
  [[nodiscard]] Result<usize> read_to_end(ByteVec &buf);
  [[nodiscard]] Result<usize> read_to_string(String &buf);
  [[nodiscard]] Result<Unit> read_exact(Slice<u8> buf);
  [[nodiscard]] Result<Unit> read_buf_exact(BorrowedCursor cursor);

private:
  sys::stdio::posix::Stdin inner;
};

// Standard output (`W` = sys::stdio::posix::Stdout) or standard error.
template <class W> class StdWriterRaw final : public Write<StdWriterRaw<W>> {
public:
  constexpr StdWriterRaw() = default;

  [[nodiscard]] Result<usize> write(Slice<const u8> buf);
  [[nodiscard]] Result<usize> write_vectored(Slice<const IoSlice> bufs);
  [[nodiscard]] bool is_write_vectored() const { return true; }
  [[nodiscard]] Result<Unit> flush();
  [[nodiscard]] Result<Unit> write_all(Slice<const u8> buf);
  [[nodiscard]] Result<Unit> write_all_vectored(Slice<IoSlice> bufs);
  [[nodiscard]] Result<Unit> write_fmt(const core::fmt::Arguments &args);

private:
  W inner;
};

extern template class StdWriterRaw<sys::stdio::posix::Stdout>;
extern template class StdWriterRaw<sys::stdio::posix::Stderr>;

using StdoutRaw = StdWriterRaw<sys::stdio::posix::Stdout>;
using StderrRaw = StdWriterRaw<sys::stdio::posix::Stderr>;

} // namespace velk::std::io::stdio
