// `BufReader<R>`: a reader that reads ahead from R in large chunks and serves
// small reads from memory.
//
//   BufReader<File> in(file);                   // 8192-byte buffer
//   String line;
//   while (true) {
//     VELK_TRY_ASSIGN(usize n, in.read_line(line));
//     if (n == 0) break;                        // end of stream
//     ...
//   }
//
// A read at least as large as the buffer, made while the buffer is empty,
// goes straight to R. Errors of R are returned as they are; the composite
// operations retry Interrupted as the protocols do.
#pragma once

#include "alloc/src/string.h"
#include "alloc/src/vec/vec.h"
#include "core/src/io/borrowed_buf.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/memchr.h"
#include "core/src/slice/slice.h"
#include "core/src/str/converts.h"
#include "std/src/io/buffered/buffer.h"
#include "std/src/io/error.h"
#include "std/src/io/io_slice.h"
#include "std/src/io/protocols.h"

namespace velk::std::io::buffered {

template <IsRead R>
class BufReader : public Read<BufReader<R>>, public BufRead<BufReader<R>> {
public:
  explicit BufReader(R inner_reader)
      : BufReader(DEFAULT_BUF_SIZE, static_cast<R &&>(inner_reader)) {}
  BufReader(usize capacity, R inner_reader)
      : buf(Buffer::with_capacity(capacity)),
        inner(static_cast<R &&>(inner_reader)) {}
  BufReader(BufReader &&) = default;
  BufReader(const BufReader &) = delete;
  BufReader &operator=(const BufReader &) = delete;

  [[nodiscard]] const R &get_ref() const { return inner; }
  // The inner reader. Reading from it directly skips the buffered bytes.
  [[nodiscard]] R &get_mut() { return inner; }
  // The buffered bytes not yet handed out.
  [[nodiscard]] Slice<const u8> buffer() const { return buf.buffer(); }
  [[nodiscard]] usize capacity() const { return buf.capacity(); }
  // The inner reader; the buffered bytes are lost.
  [[nodiscard]] R into_inner() && { return static_cast<R &&>(inner); }
  // Moves the bytes not yet handed out to the front of the buffer.
  void backshift() { buf.backshift(); }
  void discard_buffer() { buf.discard_buffer(); }
  [[nodiscard]] const Buffer &raw_buffer() const { return buf; }

  [[nodiscard]] Result<Slice<const u8>> fill_buf() {
    return buf.fill_buf(inner);
  }
  void consume(usize amt) { buf.consume(amt); }

  [[nodiscard]] Result<usize> read(Slice<u8> out) {
    if (buf.pos() == buf.filled() && out.len() >= buf.capacity()) {
      buf.discard_buffer();
      return inner.read(out);
    }
    VELK_TRY_ASSIGN(Slice<const u8> avail, fill_buf());
    return Ok(take_into(avail, out));
  }

  [[nodiscard]] Result<Unit> read_buf(core::io::BorrowedCursor cursor) {
    if (buf.pos() == buf.filled() && cursor.capacity() >= buf.capacity()) {
      buf.discard_buffer();
      return inner.read_buf(cursor);
    }
    VELK_TRY_ASSIGN(Slice<const u8> avail, fill_buf());
    const usize n =
        avail.len() < cursor.capacity() ? avail.len() : cursor.capacity();
    cursor.append(avail.to(n));
    buf.consume(n);
    return Ok();
  }

  [[nodiscard]] Result<usize> read_vectored(Slice<IoSliceMut> bufs) {
    usize total = 0;
    for (const IoSliceMut &b : bufs)
      total += b.len();
    if (buf.pos() == buf.filled() && total >= buf.capacity()) {
      buf.discard_buffer();
      return inner.read_vectored(bufs);
    }
    VELK_TRY_ASSIGN(Slice<const u8> avail, fill_buf());
    usize copied = 0;
    for (IoSliceMut &b : bufs) {
      const usize n = take_into(avail.from(copied), b.as_mut_slice(), false);
      copied += n;
      if (n < b.len())
        break;
    }
    buf.consume(copied);
    return Ok(copied);
  }
  [[nodiscard]] bool is_read_vectored() const {
    return inner.is_read_vectored();
  }

  [[nodiscard]] Result<Unit> read_exact(Slice<u8> out) {
    Slice<const u8> avail = buf.buffer();
    if (avail.len() >= out.len()) {
      (void)take_into(avail, out);
      return Ok();
    }
    return default_read_exact(DynRead::from(*this), out);
  }

  [[nodiscard]] Result<Unit> read_buf_exact(core::io::BorrowedCursor cursor) {
    Slice<const u8> avail = buf.buffer();
    if (avail.len() >= cursor.capacity()) {
      const usize n = cursor.capacity();
      cursor.append(avail.to(n));
      buf.consume(n);
      return Ok();
    }
    return default_read_buf_exact(DynRead::from(*this), cursor);
  }

  // The bytes up to and including the first `delim`, or to the end of the
  // stream, appended to `out`; returns their count. The protocols'
  // read_until over this buffer, without a call through the type-erased
  // reader per chunk: Interrupted is retried, any other error returned
  // with the bytes appended so far kept.
  [[nodiscard]] Result<usize> read_until(u8 delim, ByteVec &out) {
    usize read = 0;
    for (;;) {
      Slice<const u8> avail = buf.buffer();
      if (avail.is_empty()) {
        Result<Slice<const u8>> filled = fill_buf();
        if (filled.is_err()) {
          if (filled.error_ref().is_interrupted())
            continue;
          return Err(
              static_cast<Result<Slice<const u8>> &&>(filled).take_error());
        }
        avail = filled.value_ref();
      }
      const Option<usize> at = core::slice::memchr::memchr(delim, avail);
      const usize used = at.is_some() ? at.unwrap_ref() + 1 : avail.len();
      out.extend_from_slice(avail.to(used));
      buf.consume(used);
      read += used;
      if (at.is_some() || used == 0)
        return Ok(read);
    }
  }

  // One line, its '\n' included, appended to `out`; returns its length (0
  // at the end of the stream). The appended bytes are validated once, as a
  // whole: when they are not UTF-8, `out` is left as it was and the error
  // is "stream did not contain valid UTF-8" (the bytes stay consumed).
  [[nodiscard]] Result<usize> read_line(String &out) {
    return append_to_string(
        out, [this](ByteVec &bytes) { return read_until(u8{'\n'}, bytes); });
  }

  // The buffered bytes first, then everything R has to its end.
  [[nodiscard]] Result<usize> read_to_end(ByteVec &out) {
    Slice<const u8> avail = buf.buffer();
    const usize n = avail.len();
    if (out.try_reserve(n).is_err())
      return Err(Error(ErrorKind::OutOfMemory));
    out.extend_from_slice(avail);
    buf.discard_buffer();
    VELK_TRY_ASSIGN(usize rest, inner.read_to_end(out));
    return Ok(n + rest);
  }

  // Into an empty string, reads straight into it and keeps only a UTF-8
  // whole; into a non-empty one, reads everything aside first and appends
  // it only when it is UTF-8, so that the string never ends up with a
  // partial character glued to its old text.
  [[nodiscard]] Result<usize> read_to_string(String &out) {
    if (out.is_empty())
      return append_to_string(
          out, [this](ByteVec &bytes) { return read_to_end(bytes); });
    ByteVec aside;
    VELK_TRY(read_to_end(aside));
    if (core::str::converts::from_utf8(aside.as_slice()).is_err())
      return Err(io::detail::invalid_utf8());
    out.as_mut_vec().extend_from_slice(aside.as_slice());
    return Ok(aside.len());
  }

private:
  // Copies what fits of `avail` into `out` (a single byte by assignment) and
  // consumes it when `consume_now`.
  usize take_into(Slice<const u8> avail, Slice<u8> out,
                  bool consume_now = true) {
    const usize n = avail.len() < out.len() ? avail.len() : out.len();
    if (n == 1)
      out[0] = avail[0];
    else if (n != 0)
      __builtin_memcpy(out.as_ptr(), avail.as_ptr(), n);
    if (consume_now)
      buf.consume(n);
    return n;
  }

  Buffer buf;
  R inner;
};

} // namespace velk::std::io::buffered

namespace velk::std::io {
using buffered::BufReader;
} // namespace velk::std::io
