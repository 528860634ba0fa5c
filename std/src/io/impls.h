// The in-memory streams: a byte vector as a writer (`VecWriter`) and a byte
// view as a buffered reader (`SliceReader`).
//
//   ByteVec out;
//   io::VecWriter w(out);
//   VELK_TRY(io::write_fmt<"{} items\n">(w, n));     // appends to `out`
//
//   io::SliceReader r(text.as_bytes());
//   String line;
//   VELK_TRY(r.read_line(line));                     // the first line
#pragma once

#include "core/src/primitive.h"
#include "core/src/slice/slice.h"
#include "std/src/io/error/const_errors.h"
#include "std/src/io/protocols.h"

namespace velk::std::io {

// Appends everything written to a borrowed vector, growing it as vectors
// grow; running out of memory goes to the out-of-memory handler, as any
// other growth does. Every write takes all its bytes.
class VecWriter final : public Write<VecWriter> {
public:
  explicit VecWriter(ByteVec &v) : vec(v) {}

  [[nodiscard]] Result<usize> write(Slice<const u8> buf) {
    vec.extend_from_slice(buf);
    return Ok(buf.len());
  }
  // Reserves the total once, then appends each view in order.
  [[nodiscard]] Result<usize> write_vectored(Slice<const IoSlice> bufs) {
    usize total = 0;
    for (const IoSlice &b : bufs)
      total += b.len();
    vec.reserve(total);
    for (const IoSlice &b : bufs)
      vec.extend_from_slice(b.as_slice());
    return Ok(total);
  }
  [[nodiscard]] bool is_write_vectored() const { return true; }
  [[nodiscard]] Result<Unit> write_all(Slice<const u8> buf) {
    vec.extend_from_slice(buf);
    return Ok();
  }
  [[nodiscard]] Result<Unit> write_all_vectored(Slice<IoSlice> bufs) {
    VELK_TRY(write_vectored(Slice<const IoSlice>(bufs)));
    return Ok();
  }
  [[nodiscard]] Result<Unit> flush() { return Ok(); }

  // The chunk a copy into this vector should read at a time: its spare
  // capacity when that exceeds the default chunk.
  [[nodiscard]] usize buffer_size() const {
    usize spare = vec.capacity() - vec.len();
    return spare > DEFAULT_BUF_SIZE ? spare : DEFAULT_BUF_SIZE;
  }

  [[nodiscard]] ByteVec &get_mut() { return vec; }

private:
  ByteVec &vec;
};

// Reads from a byte view, which shrinks from the front as bytes are read;
// its buffer is the view itself.
class SliceReader final : public Read<SliceReader>,
                          public BufRead<SliceReader> {
public:
  explicit SliceReader(Slice<const u8> bytes) : rest(bytes) {}

  [[nodiscard]] Result<usize> read(Slice<u8> buf) {
    usize n = buf.len() < rest.len() ? buf.len() : rest.len();
    take_into(buf.as_ptr(), n);
    return Ok(n);
  }
  [[nodiscard]] Result<usize> read_vectored(Slice<IoSliceMut> bufs) {
    usize total = 0;
    for (IoSliceMut &b : bufs) {
      VELK_TRY_ASSIGN(usize n, read(b.as_mut_slice()));
      total += n;
      if (n < b.len())
        break;
    }
    return Ok(total);
  }
  [[nodiscard]] bool is_read_vectored() const { return true; }
  [[nodiscard]] Result<Unit> read_buf(BorrowedCursor cursor) {
    usize n = cursor.capacity() < rest.len() ? cursor.capacity() : rest.len();
    cursor.append(rest.to(n));
    rest = rest.from(n);
    return Ok();
  }
  [[nodiscard]] Result<Unit> read_exact(Slice<u8> buf) {
    if (buf.len() > rest.len()) {
      // As the shared algorithm: what there was stays in the buffer.
      take_into(buf.as_ptr(), rest.len());
      return Err(
          Error::from_static_message(error::const_errors::READ_EXACT_EOF));
    }
    take_into(buf.as_ptr(), buf.len());
    return Ok();
  }
  [[nodiscard]] Result<usize> read_to_end(ByteVec &buf) {
    if (buf.try_reserve(rest.len()).is_err())
      return Err(Error(ErrorKind::OutOfMemory));
    buf.extend_from_slice(rest);
    usize n = rest.len();
    rest = rest.from(n);
    return Ok(n);
  }

  [[nodiscard]] Result<Slice<const u8>> fill_buf() { return Ok(rest); }
  void consume(usize n) { rest = rest.from(n); }

  // The bytes not yet read.
  [[nodiscard]] Slice<const u8> remaining() const { return rest; }

private:
  void take_into(u8 *to, usize n) {
    if (n != 0)
      __builtin_memcpy(to, rest.as_ptr(), n);
    rest = rest.from(n);
  }

  Slice<const u8> rest;
};

} // namespace velk::std::io
