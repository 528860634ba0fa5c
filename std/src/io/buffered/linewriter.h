// `LineWriter<W>`: a buffered writer that hands each completed line to W as
// soon as it ends.
//
//   LineWriter<File> log(file);                 // 1024-byte buffer
//   VELK_TRY(log.write_all(bytes_of("a\nb")));  // "a\n" goes out, "b" waits
//   VELK_TRY(log.flush());                      // "b" goes out
//
// Standard output is a LineWriter. The rules are those of LineWriterShim;
// dropping a LineWriter flushes it as dropping a BufWriter does.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "std/src/io/buffered/bufwriter.h"
#include "std/src/io/buffered/linewritershim.h"
#include "std/src/io/error.h"
#include "std/src/io/io_slice.h"
#include "std/src/io/protocols.h"

namespace velk::std::io::buffered {

// The capacity of a LineWriter unless its creator chooses another.
inline constexpr usize LINE_WRITER_CAPACITY = 1024;

template <IsWrite W> class LineWriter : public Write<LineWriter<W>> {
public:
  explicit LineWriter(W inner)
      : LineWriter(LINE_WRITER_CAPACITY, static_cast<W &&>(inner)) {}
  LineWriter(usize capacity, W inner)
      : inner_buf(capacity, static_cast<W &&>(inner)) {}
  LineWriter(LineWriter &&) = default;

  [[nodiscard]] const W &get_ref() const { return inner_buf.get_ref(); }
  [[nodiscard]] W &get_mut() { return inner_buf.get_mut(); }
  [[nodiscard]] Slice<const u8> buffer() const { return inner_buf.buffer(); }
  [[nodiscard]] usize capacity() const { return inner_buf.capacity(); }
  [[nodiscard]] const BufWriter<W> &buf_writer() const { return inner_buf; }
  [[nodiscard]] BufWriter<W> into_buf_writer() && {
    return static_cast<BufWriter<W> &&>(inner_buf);
  }

  [[nodiscard]] Result<usize> write(Slice<const u8> data) {
    return shim().write(data);
  }
  [[nodiscard]] Result<Unit> write_all(Slice<const u8> data) {
    if (inner_buf.try_append_partial_line(data))
      return Ok();
    return shim().write_all(data);
  }
  [[nodiscard]] Result<usize> write_vectored(Slice<const IoSlice> bufs) {
    return shim().write_vectored(bufs);
  }
  [[nodiscard]] bool is_write_vectored() const {
    return inner_buf.is_write_vectored();
  }
  // Formatted text into the buffer in place, then its completed lines out
  // in one flush (LineWriterShim::write_fmt).
  [[nodiscard]] Result<Unit> write_fmt(const core::fmt::Arguments &args) {
    return shim().write_fmt(args);
  }
  [[nodiscard]] Result<Unit> flush() { return shim().flush(); }
  [[nodiscard]] Result<Unit> flush_buf() { return inner_buf.flush_buf(); }

private:
  LineWriterShim shim() {
    return LineWriterShim(inner_buf, DynWrite::from(inner_buf.get_mut()));
  }

  BufWriter<W> inner_buf;
};

} // namespace velk::std::io::buffered

namespace velk::std::io {
using buffered::LineWriter;
using buffered::LineWriterShim;
} // namespace velk::std::io
