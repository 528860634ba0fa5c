// `LineWriterShim`: the line rules of a line writer, as a short-lived view
// over a BufWriter's buffer and its inner writer.
//
//   LineWriterShim(raw, DynWrite::from(inner)).write_all(text);
//
// Complete lines go to the inner writer as soon as they end, in one call
// together with what was buffered before them; text after the last
// newline stays buffered until a later newline, a full buffer, or a flush.
// Every operation of LineWriter (and of standard output) goes through
// here.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "std/src/io/buffered/bufwriter.h"
#include "std/src/io/error.h"
#include "std/src/io/io_slice.h"
#include "std/src/io/protocols.h"

namespace velk::std::io::buffered {

class LineWriterShim : public Write<LineWriterShim> {
public:
  LineWriterShim(RawBufWriter &buffer_, DynWrite inner_)
      : buffer(buffer_), inner(inner_) {}

  // Without a newline in `data`: flushes a buffer that ends in a completed
  // line, then buffers `data` as BufWriter::write does. With one: empties
  // the buffer, writes the lines (through the last newline) with one call
  // of the inner writer, and buffers what follows (or, after a short write,
  // the unwritten part of the lines) as far as it fits; returns the bytes
  // written plus those buffered.
  [[nodiscard]] VELK_EXPORT Result<usize> write(Slice<const u8> data);
  // Like write, but all of `data` is taken: the buffered bytes and the new
  // lines leave together in one flush, and the tail is buffered.
  [[nodiscard]] VELK_EXPORT Result<Unit> write_all(Slice<const u8> data);
  // The views through the last one holding a newline go out in one
  // vectored call (at most 1024 views), after the buffer is emptied; the
  // views after them are buffered while they fit. For an inner writer
  // without vectored writes, the first non-empty view goes through write.
  [[nodiscard]] VELK_EXPORT Result<usize>
  write_vectored(Slice<const IoSlice> bufs);
  [[nodiscard]] bool is_write_vectored() const {
    return inner.is_write_vectored();
  }
  // Formatted text with the line rules of write_all over the whole text:
  // a buffer that ends a line is flushed first; the formatting engine then
  // copies the text into the spare capacity, a text that does not fit
  // going through write_all; at the end the completed lines go out in one
  // flush and what follows the last newline stays buffered. The writer's
  // error is returned; a formatting error without one panics with "a
  // formatting trait implementation returned an error when the underlying
  // stream did not".
  [[nodiscard]] VELK_EXPORT Result<Unit>
  write_fmt(const core::fmt::Arguments &args);
  // The buffered bytes, then the inner writer's own flush.
  [[nodiscard]] VELK_EXPORT Result<Unit> flush();
  // Flushes the buffer when its last byte ends a line.
  [[nodiscard]] VELK_EXPORT Result<Unit> flush_if_completed_line();

private:
  Result<usize> buffered_write(Slice<const u8> data);
  Result<Unit> buffered_write_all(Slice<const u8> data);

  RawBufWriter &buffer;
  DynWrite inner;
};

} // namespace velk::std::io::buffered
