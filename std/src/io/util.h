// The trivial streams: `Empty` (nothing to read, takes every write),
// `Sink` (takes every write) and `Repeat` (one byte, without end).
//
//   io::Repeat zeros = io::repeat(0);
//   VELK_TRY(zeros.read_exact(buf));        // buf is all zeros
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "std/src/io/protocols.h"

namespace velk::std::io {

// Reads end at once; writes take everything; seeking stays at 0.
class Empty final : public Read<Empty>,
                    public BufRead<Empty>,
                    public Write<Empty>,
                    public Seek<Empty> {
public:
  [[nodiscard]] Result<usize> read(Slice<u8>) { return Ok(usize{0}); }
  [[nodiscard]] Result<Unit> read_buf(BorrowedCursor) { return Ok(); }
  [[nodiscard]] Result<Slice<const u8>> fill_buf() {
    return Ok(Slice<const u8>());
  }
  void consume(usize) {}
  [[nodiscard]] Result<usize> write(Slice<const u8> buf) {
    return Ok(buf.len());
  }
  [[nodiscard]] Result<usize> write_vectored(Slice<const IoSlice> bufs) {
    usize total = 0;
    for (const IoSlice &b : bufs)
      total += b.len();
    return Ok(total);
  }
  [[nodiscard]] bool is_write_vectored() const { return true; }
  [[nodiscard]] Result<Unit> flush() { return Ok(); }
  [[nodiscard]] Result<u64> seek(SeekFrom) { return Ok(u64{0}); }
};

// Takes every write and keeps nothing.
class Sink final : public Write<Sink> {
public:
  [[nodiscard]] Result<usize> write(Slice<const u8> buf) {
    return Ok(buf.len());
  }
  [[nodiscard]] Result<usize> write_vectored(Slice<const IoSlice> bufs) {
    usize total = 0;
    for (const IoSlice &b : bufs)
      total += b.len();
    return Ok(total);
  }
  [[nodiscard]] bool is_write_vectored() const { return true; }
  [[nodiscard]] Result<Unit> write_all(Slice<const u8>) { return Ok(); }
  [[nodiscard]] Result<Unit> flush() { return Ok(); }
};

// Fills every read with one byte. The stream has no end, so reading to
// its end fails at once with OutOfMemory instead of exhausting memory.
class Repeat final : public Read<Repeat> {
public:
  explicit Repeat(u8 b) : byte(b) {}
  [[nodiscard]] Result<usize> read(Slice<u8> buf) {
    if (!buf.is_empty())
      __builtin_memset(buf.as_ptr(), byte, buf.len());
    return Ok(buf.len());
  }
  [[nodiscard]] Result<Unit> read_buf(BorrowedCursor cursor) {
    usize n = cursor.capacity();
    if (n != 0)
      __builtin_memset(cursor.as_ptr(), byte, n);
    cursor.advance_unchecked(n);
    return Ok();
  }
  [[nodiscard]] Result<usize> read_vectored(Slice<IoSliceMut> bufs) {
    usize total = 0;
    for (IoSliceMut &b : bufs) {
      VELK_TRY_ASSIGN(usize n, read(b.as_mut_slice()));
      total += n;
    }
    return Ok(total);
  }
  [[nodiscard]] bool is_read_vectored() const { return true; }
  [[nodiscard]] Result<usize> read_to_end(ByteVec &) {
    return Err(Error(ErrorKind::OutOfMemory));
  }
  [[nodiscard]] Result<usize> read_to_string(String &) {
    return Err(Error(ErrorKind::OutOfMemory));
  }

private:
  friend struct core::fmt::Debug<Repeat>;
  u8 byte;
};

[[nodiscard]] inline Empty empty() { return Empty(); }
[[nodiscard]] inline Sink sink() { return Sink(); }
[[nodiscard]] inline Repeat repeat(u8 byte) { return Repeat(byte); }

} // namespace velk::std::io

namespace velk::core::fmt {
// "Repeat { .. }"; the byte is not shown.
template <> struct Debug<std::io::Repeat> {
  VELK_EXPORT static Result fmt(const std::io::Repeat &r, Formatter &f);
};
} // namespace velk::core::fmt
