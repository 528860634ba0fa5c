// `BufWriter<W>`: a writer that collects small writes in a buffer of fixed
// capacity and hands them to W in large chunks.
//
//   BufWriter<File> out(file);                 // 8192-byte buffer
//   for (Str word : words)
//     VELK_TRY(out.write_all(word.as_bytes()));  // mostly a copy
//   VELK_TRY(out.flush());                     // to W, then W's flush
//
// A write that fits in the spare capacity is one copy. A write that does
// not flushes the buffer first; one at least as large as the whole buffer
// then bypasses it. The buffer never grows.
//
// Dropping a BufWriter flushes its buffer and ignores the error: bytes
// that W refuses then are lost, so flush explicitly where that matters.
// While a call into W is in progress `panicked` is set; if W panics, it
// stays set, the drop does not write again, and into_parts reports the
// buffered bytes as WriterPanicked, since which of them W took is unknown.
#pragma once

#include "alloc/src/vec/vec.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "std/src/io/error.h"
#include "std/src/io/io_slice.h"
#include "std/src/io/protocols.h"

namespace velk::std::io::buffered {

// The buffered bytes of a BufWriter whose inner writer panicked during a
// call, handed back by into_parts in place of the plain bytes.
class WriterPanicked {
public:
  explicit WriterPanicked(ByteVec bytes)
      : buf(static_cast<ByteVec &&>(bytes)) {}
  // The bytes that were buffered; some of them may have reached the writer.
  [[nodiscard]] ByteVec into_inner() && { return static_cast<ByteVec &&>(buf); }
  [[nodiscard]] const ByteVec &buffer() const { return buf; }

private:
  ByteVec buf;
};

// The buffer and the `panicked` flag of a BufWriter, with the operations
// that do not depend on the inner writer's type: out of line, over the
// type-erased writer.
class RawBufWriter {
  // The longest piece try_append_partial_line scans byte by byte.
  static constexpr usize SHORT_PIECE = 64;

public:
  RawBufWriter(RawBufWriter &&other) noexcept
      : buf(static_cast<ByteVec &&>(other.buf)), panicked(other.panicked),
        loan(nullptr), loans_settled(0) {}
  RawBufWriter(const RawBufWriter &) = delete;
  RawBufWriter &operator=(const RawBufWriter &) = delete;

  [[nodiscard]] Slice<const u8> buffer() const {
    if (VELK_UNLIKELY(loan != nullptr))
      return buf.as_slice().to(lent_len());
    return buf.as_slice();
  }
  [[nodiscard]] usize capacity() const { return buf.capacity(); }
  [[nodiscard]] usize spare_capacity() const {
    if (VELK_UNLIKELY(loan != nullptr))
      return loan->room;
    return fast_room();
  }
  [[nodiscard]] bool is_panicked() const { return panicked; }

  // Copies as much of `data` as fits into the spare capacity, never
  // flushing; returns the count.
  VELK_EXPORT usize write_to_buf(Slice<const u8> data);

  // Hands the buffered bytes to `inner` until all are taken. A write of 0
  // is "failed to write the buffered data" (WriteZero); Interrupted is
  // retried; any other error is returned. Whatever the outcome (a panic of
  // `inner` included) the bytes `inner` took leave the buffer and the rest
  // move to its front, so none is written twice.
  [[nodiscard]] VELK_EXPORT Result<Unit> flush_buf(DynWrite inner);

  // The slow paths of write and write_all, for data that does not fit in
  // the spare capacity.
  [[nodiscard]] VELK_EXPORT Result<usize> write_cold(DynWrite inner,
                                                     Slice<const u8> data);
  [[nodiscard]] VELK_EXPORT Result<Unit> write_all_cold(DynWrite inner,
                                                        Slice<const u8> data);
  [[nodiscard]] VELK_EXPORT Result<usize>
  write_vectored(DynWrite inner, Slice<const IoSlice> bufs);
  // Formatted text with the same outcome as the protocol's write_fmt over
  // this writer's write_all (the writer's own error is kept): the spare
  // capacity is lent to the formatting engine, which copies into it what
  // fits, and only the rest takes write_all's slow path.
  [[nodiscard]] VELK_EXPORT Result<Unit>
  write_fmt_buffered(DynWrite inner, const core::fmt::Arguments &args);

  // Fast path: appends `data`, which is shorter than fast_room().
  void append_unchecked(Slice<const u8> data) {
    const usize len = buf.len();
    __builtin_memcpy(buf.as_mut_ptr() + len, data.as_ptr(), data.len());
    buf.set_len(len + data.len());
  }

  // The line writer's fast path: appends `data` and returns true when it
  // holds no newline, fits in the spare capacity and the buffer does not
  // end a line (which the line rules would flush first); else false, and
  // nothing happens. Meant for the short pieces of formatted text.
  [[nodiscard]] bool try_append_partial_line(Slice<const u8> data) {
    const usize len = buf.len();
    if (data.len() >= fast_room() || data.len() > SHORT_PIECE)
      return false;
    if (len != 0 && buf.as_ptr()[len - 1] == '\n')
      return false;
    for (const u8 c : data)
      if (c == '\n')
        return false;
    append_unchecked(data);
    return true;
  }

  // Runs one call of the inner writer with `panicked` set around it.
  template <class F> auto call_inner(F &&f) {
    panicked = true;
    auto r = f();
    panicked = false;
    return r;
  }

protected:
  explicit RawBufWriter(usize capacity)
      : buf(ByteVec::with_capacity(capacity)), panicked(false), loan(nullptr),
        loans_settled(0) {}
  ~RawBufWriter() = default;

  // The room the fast paths append into: the spare capacity, or 0 while
  // it is lent to the formatting engine, so that a write made meanwhile
  // (by a formatting implementation writing into this same writer) takes a
  // slow path, which takes the engine's bytes back first and lends the
  // room again after.
  [[nodiscard]] usize fast_room() const { return buf.capacity() - buf.len(); }

  // Takes the bytes out (for into_parts).
  ByteVec take_buf() {
    ByteVec out = static_cast<ByteVec &&>(buf);
    buf = ByteVec();
    return out;
  }
  // The drop rule: flush unless a call into the inner writer panicked;
  // errors are dropped.
  void flush_on_drop(DynWrite inner) {
    if (!panicked)
      (void)flush_buf(inner);
  }

private:
  friend class LineWriterShim;
  class FmtSpare;
  class LoanPause;

  // The bytes buffered while the room is lent: those before the loan and
  // those the engine has put since.
  [[nodiscard]] usize lent_len() const {
    return static_cast<usize>(loan->pos - buf.as_ptr());
  }
  // Ends the loan, if any, taking the engine's bytes into the length;
  // returns the room's record, to lend again.
  core::fmt::Spare *settle_loan();
  // write_fmt_buffered for a line writer (LineWriterShim::write_fmt, which has
  // flushed a buffer that ended a line): a text that does not fit in the
  // lent room goes through LineWriterShim::write_all, and at the end the
  // completed lines go out and the text after the last newline stays
  // buffered. A write nested in the formatting takes the engine's bytes
  // back first, so the bytes keep their order.
  [[nodiscard]] Result<Unit> write_fmt_lines(DynWrite inner,
                                             const core::fmt::Arguments &args);
  // flush_buf for the first `end` bytes only (at most the buffered length;
  // no loan in force): the rest moves to the front and stays buffered.
  [[nodiscard]] Result<Unit> flush_buf_to(DynWrite inner, usize end);
  // Lends the spare capacity through `spare`.
  void lend(core::fmt::Spare &spare);

  // Capacity fixed at creation; its length is the number of buffered
  // bytes, or the whole capacity while the spare capacity is lent.
  ByteVec buf;
  // True only while a call into the inner writer is in progress.
  bool panicked;
  // The record of the room lent to a formatted write in progress; null
  // when none is. A write into this writer nested in the formatting (or a
  // nested formatted write, which lends the room in turn) settles it first
  // and lends the room again when it ends, so that the bytes stay in call
  // order and the engine's position follows the buffer.
  core::fmt::Spare *loan;
  // How many times a loan has been settled; a formatted write compares it
  // to tell whether any operation ran between its in-place copies.
  u32 loans_settled;
};

template <IsWrite W> class BufWriter;

// What into_parts hands back: the inner writer, and the buffered bytes or,
// if the inner writer had panicked, the same bytes as WriterPanicked.
template <class W> struct BufWriterParts {
  W inner;
  core::result::Result<ByteVec, WriterPanicked> buffer;
};

template <IsWrite W>
class BufWriter : public RawBufWriter, public Write<BufWriter<W>> {
public:
  explicit BufWriter(W inner_writer)
      : BufWriter(DEFAULT_BUF_SIZE, static_cast<W &&>(inner_writer)) {}
  BufWriter(usize capacity, W inner_writer)
      : RawBufWriter(capacity), inner(static_cast<W &&>(inner_writer)) {}
  BufWriter(BufWriter &&) = default;
  ~BufWriter() { flush_on_drop(DynWrite::from(inner)); }

  [[nodiscard]] const W &get_ref() const { return inner; }
  // The inner writer. Writing to it directly puts bytes ahead of the
  // buffered ones.
  [[nodiscard]] W &get_mut() { return inner; }

  // The inner writer and the buffered bytes, without flushing.
  [[nodiscard]] BufWriterParts<W> into_parts() && {
    const bool was_panicked = is_panicked();
    ByteVec bytes = take_buf();
    if (was_panicked)
      return {static_cast<W &&>(inner),
              Err(WriterPanicked(static_cast<ByteVec &&>(bytes)))};
    return {static_cast<W &&>(inner), Ok(static_cast<ByteVec &&>(bytes))};
  }

  [[nodiscard]] Result<Unit> flush_buf() {
    return RawBufWriter::flush_buf(DynWrite::from(inner));
  }

  [[nodiscard]] Result<usize> write(Slice<const u8> data) {
    if (VELK_LIKELY(data.len() < fast_room())) {
      append_unchecked(data);
      return Ok(data.len());
    }
    return write_cold(DynWrite::from(inner), data);
  }
  [[nodiscard]] Result<Unit> write_all(Slice<const u8> data) {
    if (VELK_LIKELY(data.len() < fast_room())) {
      append_unchecked(data);
      return Ok();
    }
    return write_all_cold(DynWrite::from(inner), data);
  }
  [[nodiscard]] Result<usize> write_vectored(Slice<const IoSlice> bufs) {
    return RawBufWriter::write_vectored(DynWrite::from(inner), bufs);
  }
  [[nodiscard]] Result<Unit> write_fmt(const core::fmt::Arguments &args) {
    return write_fmt_buffered(DynWrite::from(inner), args);
  }
  [[nodiscard]] bool is_write_vectored() const {
    return inner.is_write_vectored();
  }
  // The buffered bytes to the inner writer, then its own flush.
  [[nodiscard]] Result<Unit> flush() {
    VELK_TRY(flush_buf());
    return inner.flush();
  }

private:
  W inner;
};

} // namespace velk::std::io::buffered

namespace velk::core::fmt {
// "BufWriter inner writer panicked, what data remains unwritten is not
// known".
template <> struct Display<std::io::buffered::WriterPanicked> {
  VELK_EXPORT static Result fmt(const std::io::buffered::WriterPanicked &e,
                                Formatter &f);
};
// "WriterPanicked { buffer: used/capacity }".
template <> struct Debug<std::io::buffered::WriterPanicked> {
  VELK_EXPORT static Result fmt(const std::io::buffered::WriterPanicked &e,
                                Formatter &f);
};
} // namespace velk::core::fmt

namespace velk::std::io {
using buffered::BufWriter;
using buffered::WriterPanicked;
} // namespace velk::std::io
