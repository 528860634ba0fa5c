// `Cursor<T>`: an in-memory buffer with a position, readable and seekable
// over a byte view or a byte vector, writable over a mutable view (fixed
// size) or a byte vector (grows).
//
//   io::Cursor<io::ByteVec> c{io::ByteVec()};
//   VELK_TRY(c.write_all(bytes));           // appends
//   VELK_TRY(c.seek(io::SeekFrom::start(0)));
//   VELK_TRY(c.read_exact(out));            // reads them back
//
// The position may lie past the end: reads there return 0, and a write to a
// vector there first fills the gap with zeros.
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"
#include "std/src/io/error.h"
#include "std/src/io/error/const_errors.h"
#include "std/src/io/protocols.h"

namespace velk::std::io {

namespace detail {
// "invalid seek to a negative or overflowing position"
inline constexpr error::SimpleMessage INVALID_SEEK = {
    "invalid seek to a negative or overflowing position",
    ErrorKind::InvalidInput};

inline Slice<const u8> bytes_of(const Slice<const u8> &s) { return s; }
inline Slice<const u8> bytes_of(const Slice<u8> &s) { return s; }
inline Slice<const u8> bytes_of(const ByteVec &v) { return v.as_slice(); }
} // namespace detail

template <class T>
class Cursor final : public Read<Cursor<T>>,
                     public BufRead<Cursor<T>>,
                     public Write<Cursor<T>>,
                     public Seek<Cursor<T>> {
  static_assert(cxx::is_same_v<T, Slice<const u8>> ||
                    cxx::is_same_v<T, Slice<u8>> || cxx::is_same_v<T, ByteVec>,
                "a cursor holds a byte view or a byte vector");

public:
  explicit Cursor(T inner_) : inner(static_cast<T &&>(inner_)), pos(0) {}

  [[nodiscard]] u64 position() const { return pos; }
  void set_position(u64 p) { pos = p; }
  [[nodiscard]] const T &get_ref() const { return inner; }
  [[nodiscard]] T &get_mut() { return inner; }
  [[nodiscard]] T into_inner() { return static_cast<T &&>(inner); }

  // The bytes from the position on (none when it lies past the end).
  [[nodiscard]] Slice<const u8> remaining() const {
    Slice<const u8> all = detail::bytes_of(inner);
    usize at = pos < all.len() ? static_cast<usize>(pos) : all.len();
    return all.from(at);
  }

  [[nodiscard]] Result<usize> read(Slice<u8> buf) {
    Slice<const u8> rest = remaining();
    usize n = buf.len() < rest.len() ? buf.len() : rest.len();
    if (n != 0)
      __builtin_memcpy(buf.as_ptr(), rest.as_ptr(), n);
    pos += n;
    return Ok(n);
  }
  [[nodiscard]] Result<Unit> read_buf(BorrowedCursor cursor) {
    Slice<const u8> rest = remaining();
    usize n = cursor.capacity() < rest.len() ? cursor.capacity() : rest.len();
    cursor.append(rest.to(n));
    pos += n;
    return Ok();
  }
  // Takes nothing when the rest cannot fill `buf`.
  [[nodiscard]] Result<Unit> read_exact(Slice<u8> buf) {
    Slice<const u8> rest = remaining();
    if (buf.len() > rest.len()) {
      pos += rest.len();
      if (!rest.is_empty())
        __builtin_memcpy(buf.as_ptr(), rest.as_ptr(), rest.len());
      return Err(
          Error::from_static_message(error::const_errors::READ_EXACT_EOF));
    }
    (void)read(buf);
    return Ok();
  }

  [[nodiscard]] Result<Slice<const u8>> fill_buf() { return Ok(remaining()); }
  void consume(usize n) { pos += n; }

  // At the position: over a view, as much as fits before its end; over a
  // vector, all of it, growing the vector (zero-filling any gap).
  [[nodiscard]] Result<usize> write(Slice<const u8> buf) {
    if constexpr (cxx::is_same_v<T, ByteVec>) {
      return write_vec(buf);
    } else if constexpr (cxx::is_same_v<T, Slice<u8>>) {
      usize len = inner.len();
      usize at = pos < len ? static_cast<usize>(pos) : len;
      usize n = buf.len() < len - at ? buf.len() : len - at;
      if (n != 0)
        __builtin_memcpy(inner.as_ptr() + at, buf.as_ptr(), n);
      pos = at + n;
      return Ok(n);
    } else {
      static_assert(!cxx::is_same_v<T, T>, "a read-only view takes no writes");
      return Ok(usize{0});
    }
  }
  [[nodiscard]] Result<Unit> flush() { return Ok(); }

  [[nodiscard]] Result<u64> seek(SeekFrom p) {
    u64 base = 0;
    switch (p.whence) {
    case SeekFrom::Whence::Start:
      pos = p.start_offset();
      return Ok(pos);
    case SeekFrom::Whence::End:
      base = detail::bytes_of(inner).len();
      break;
    case SeekFrom::Whence::Current:
      base = pos;
      break;
    }
    u64 target = 0;
    bool bad =
        p.offset < 0
            ? (static_cast<u64>(-(p.offset + 1)) + 1 > base)
            : __builtin_add_overflow(base, static_cast<u64>(p.offset), &target);
    if (bad)
      return Err(Error::from_static_message(detail::INVALID_SEEK));
    if (p.offset < 0)
      target = base - (static_cast<u64>(-(p.offset + 1)) + 1);
    pos = target;
    return Ok(pos);
  }
  [[nodiscard]] Result<u64> stream_position() { return Ok(pos); }
  [[nodiscard]] Result<u64> stream_len() {
    return Ok(static_cast<u64>(detail::bytes_of(inner).len()));
  }

private:
  Result<usize> write_vec(Slice<const u8> buf) {
    constexpr u64 MAX = static_cast<u64>(static_cast<usize>(-1));
    if (pos > MAX - buf.len())
      return Err(Error::from_static_message(detail::INVALID_SEEK));
    usize at = static_cast<usize>(pos);
    usize end = at + buf.len();
    if (end > inner.len()) {
      if (inner.try_reserve(end - inner.len()).is_err())
        return Err(Error(ErrorKind::OutOfMemory));
      if (at > inner.len()) {
        __builtin_memset(inner.as_mut_ptr() + inner.len(), 0, at - inner.len());
      }
      inner.set_len(at > inner.len() ? at : inner.len());
      usize overlap = inner.len() - at;
      if (overlap != 0)
        __builtin_memcpy(inner.as_mut_ptr() + at, buf.as_ptr(), overlap);
      inner.extend_from_slice(buf.from(overlap));
    } else if (!buf.is_empty()) {
      __builtin_memcpy(inner.as_mut_ptr() + at, buf.as_ptr(), buf.len());
    }
    pos = end;
    return Ok(buf.len());
  }

  T inner;
  u64 pos;
};

} // namespace velk::std::io
