// The byte-stream protocols `Read`, `Write`, `BufRead` and `Seek`, their
// type-erased forms `DynRead`, `DynWrite` and `DynBufRead`, and the shared
// algorithms behind their composite operations.
//
// How a type takes part. A stream derives from the protocol template named
// after itself (the curiously recurring pattern) and supplies the required
// operations as members; the template adds every composite operation as a
// member that forwards to the shared algorithm:
//
//   class Pipe : public io::Read<Pipe>, public io::Write<Pipe> {
//   public:
//     io::Result<usize> read(Slice<u8> buf);          // required by Read
//     io::Result<usize> write(Slice<const u8> buf);   // required by Write
//     io::Result<Unit> flush();                       // required by Write
//   };
//   Pipe p = ...;
//   VELK_TRY(p.write_all(bytes));                     // from io::Write<Pipe>
//   VELK_TRY(io::write_fmt<"{} + {}\n">(p, a, b));    // formatted
//
// To replace a composite operation (a buffered reader that reads to the end
// through its buffer, a writer with a cheaper `write_all`), declare a member
// of the same name and signature: it hides the template's, and every caller,
// the shared algorithms and the type-erased tables included, reaches the
// stream's own. The required operations are
//   Read:    read(Slice<u8>) -> Result<usize>
//   Write:   write(Slice<const u8>) -> Result<usize>, flush() -> Result<Unit>
//   BufRead: fill_buf() -> Result<Slice<const u8>>, consume(usize)
//            (and Read)
//   Seek:    seek(SeekFrom) -> Result<u64>
// and the concepts `IsRead`, `IsWrite`, `IsBufRead`, `IsSeek` test for a
// type that derives from its template and has them. Generic code (a
// `BufWriter<W>` over any writer) takes the stream type as a template
// parameter constrained by the concept and calls the members.
//
// Type erasure, where the stream is chosen at run time (the standard
// streams, an output capture, a reader handed across a library boundary):
// `DynWrite::from(w)` borrows any writer as an object pointer and a table of
// its operations, in the order write, write_vectored, is_write_vectored,
// flush, write_all, write_all_vectored, write_fmt. `DynWrite` is itself a
// `Write`, so `BufWriter<DynWrite>` works; likewise `DynRead` and
// `DynBufRead`. A `Dyn*` value borrows: the stream must outlive it.
//
// Errors flow as `io::Result<T>`; a composite operation retries a step that
// fails with `ErrorKind::Interrupted` and stops at any other error, keeping
// what was transferred before it (appended bytes stay appended, written
// bytes stay written). Allocation failure while growing a read buffer is the
// message-less `OutOfMemory` error, never an abort.
//
// The shared algorithms are out of line in std/src/io/default_read.cpp and
// std/src/io/default_write.cpp and work on the type-erased forms; a stream
// that implements a composite operation itself may still call them (the
// `default_*` functions below) for the cases it does not handle.
#pragma once

#include "alloc/src/string.h"
#include "alloc/src/vec/vec.h"
#include "core/src/cxx/concepts.h"
#include "core/src/fmt/format_args.h"
#include "core/src/fmt/formatter.h"
#include "core/src/io/borrowed_buf.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "core/src/str/converts.h"
#include "core/src/str/validations.h"
#include "std/src/io/error.h"
#include "std/src/io/io_slice.h"

namespace velk::std::io {

using core::io::BorrowedBuf;
using core::io::BorrowedCursor;
using ByteVec = velk::alloc::vec::Vec<u8>;
using velk::alloc::string::String;

// The default read chunk, stack copy buffer and buffered-stream capacity.
inline constexpr usize DEFAULT_BUF_SIZE = 8192;

// A position for `Seek::seek`: an offset from the start, from the end or
// from the current position.
struct SeekFrom {
  enum class Whence : u8 { Start, End, Current };
  Whence whence;
  // Non-negative for Start (read it as unsigned there).
  i64 offset;

  [[nodiscard]] static constexpr SeekFrom start(u64 n) {
    return SeekFrom{Whence::Start, static_cast<i64>(n)};
  }
  [[nodiscard]] static constexpr SeekFrom end(i64 n) {
    return SeekFrom{Whence::End, n};
  }
  [[nodiscard]] static constexpr SeekFrom current(i64 n) {
    return SeekFrom{Whence::Current, n};
  }
  [[nodiscard]] constexpr u64 start_offset() const {
    return static_cast<u64>(offset);
  }
  friend constexpr bool operator==(SeekFrom, SeekFrom) = default;
};

class DynRead;
class DynWrite;
class DynBufRead;

// ---------------------------------------------------------------------------
// The shared algorithms. Each works on the stream it is given and nothing
// else.

// Reads to the end of the stream, appending to `buf`; returns the count
// appended. Without a hint (or with 0) a stream that is empty leaves an
// empty vector unallocated; each read asks for at most 8192 bytes, or with a
// hint h for the smallest multiple of 8192 that is at least h + 1024; without
// a hint the limit doubles while reads fill it and is lifted for a reader
// that keeps returning short reads without initialising the buffer. Bytes
// read before an error stay in `buf`; `Interrupted` is retried; a vector
// that cannot grow gives `OutOfMemory`.
[[nodiscard]] VELK_EXPORT Result<usize>
default_read_to_end(DynRead r, ByteVec &buf, Option<usize> size_hint);
// `default_read_to_end` into the string's bytes, keeping them only when the
// appended part is UTF-8 (see `append_to_string`).
[[nodiscard]] VELK_EXPORT Result<usize>
default_read_to_string(DynRead r, String &buf, Option<usize> size_hint);
// Reads until `buf` is full: "failed to fill whole buffer" (UnexpectedEof)
// when the stream ends first; bytes read before a failure stay in `buf`.
[[nodiscard]] VELK_EXPORT Result<Unit> default_read_exact(DynRead r,
                                                          Slice<u8> buf);
// Reads until the cursor is full, advancing it after each read; fails as
// `default_read_exact` does.
[[nodiscard]] VELK_EXPORT Result<Unit>
default_read_buf_exact(DynRead r, BorrowedCursor cursor);
// Appends through `delim` (included) or to the end of the stream; returns
// the count appended. Bytes appended before an error stay in `buf`.
[[nodiscard]] VELK_EXPORT Result<usize>
default_read_until(DynBufRead r, u8 delim, ByteVec &buf);
// Consumes through `delim` (included) or to the end; returns the count
// consumed.
[[nodiscard]] VELK_EXPORT Result<usize> default_skip_until(DynBufRead r,
                                                           u8 delim);
// `default_read_until` with '\n', kept only when the appended part is UTF-8.
[[nodiscard]] VELK_EXPORT Result<usize> default_read_line(DynBufRead r,
                                                          String &buf);
// Writes all of `buf`: "failed to write whole buffer" (WriteZero) when a
// write accepts nothing; what was written before an error stays written.
[[nodiscard]] VELK_EXPORT Result<Unit> default_write_all(DynWrite w,
                                                         Slice<const u8> buf);
// Writes all of `bufs` through `write_vectored`, advancing the views in
// place as bytes are accepted (they are left covering what was not
// written). Fails as `default_write_all` does.
[[nodiscard]] VELK_EXPORT Result<Unit>
default_write_all_vectored(DynWrite w, Slice<IoSlice> bufs);
// Formats `args` into the writer through `write_all`, returning the writer's
// own error when it fails. Panics with "a formatting trait implementation
// returned an error when the underlying stream did not" when formatting
// fails without the writer failing.
[[nodiscard]] VELK_EXPORT Result<Unit>
default_write_fmt(DynWrite w, const core::fmt::Arguments &args);
// The length of the stream: remembers the position, seeks to the end and
// back (unless the end is where it was), and returns the end offset.
template <class S> [[nodiscard]] Result<u64> default_stream_len(S &s);

// Runs `f` (taking the string's bytes as a `ByteVec&`, returning
// Result<usize>) and keeps what it appended only if that part is UTF-8.
// Valid: `f`'s result, which may be an error (the valid bytes then stay).
// Invalid: the string is cut back to its old length and the result is `f`'s
// error, or "stream did not contain valid UTF-8" (InvalidData) if it had
// none. The length is restored also when `f` unwinds.
template <class F>
[[nodiscard]] Result<usize> append_to_string(String &buf, F &&f);

// Reads into the first non-empty view: the vectored read of a stream
// without a vectored call of its own.
template <class R>
[[nodiscard]] Result<usize> default_read_vectored(R &r,
                                                  Slice<IoSliceMut> bufs) {
  for (IoSliceMut &b : bufs)
    if (!b.is_empty())
      return r.read(b.as_mut_slice());
  return r.read(Slice<u8>());
}
// Writes the first non-empty view.
template <class W>
[[nodiscard]] Result<usize> default_write_vectored(W &w,
                                                   Slice<const IoSlice> bufs) {
  for (const IoSlice &b : bufs)
    if (!b.is_empty())
      return w.write(b.as_slice());
  return w.write(Slice<const u8>());
}
// Reads into the cursor through `read`, initialising its tail first.
// Panics as `BorrowedCursor::advance` does when `read` reports more bytes
// than it was given.
template <class R>
[[nodiscard]] Result<Unit> default_read_buf(R &r, BorrowedCursor cursor) {
  VELK_TRY_ASSIGN(usize n, r.read(cursor.ensure_init_mut()));
  cursor.advance(n);
  return Ok();
}

// ---------------------------------------------------------------------------
// The protocol templates.

template <class Self> class Read {
public:
  // Reads into the views in order; by default into the first non-empty one.
  [[nodiscard]] Result<usize> read_vectored(Slice<IoSliceMut> bufs) {
    return default_read_vectored(self(), bufs);
  }
  // Whether `read_vectored` is better than one `read` per view.
  [[nodiscard]] bool is_read_vectored() const { return false; }
  // Reads into the cursor and advances it by the count read.
  [[nodiscard]] Result<Unit> read_buf(BorrowedCursor cursor) {
    return default_read_buf(self(), cursor);
  }
  // See `default_read_to_end`: no size hint.
  [[nodiscard]] Result<usize> read_to_end(ByteVec &buf);
  // See `default_read_to_string`: no size hint.
  [[nodiscard]] Result<usize> read_to_string(String &buf);
  // See `default_read_exact`.
  [[nodiscard]] Result<Unit> read_exact(Slice<u8> buf);
  // See `default_read_buf_exact`.
  [[nodiscard]] Result<Unit> read_buf_exact(BorrowedCursor cursor);

protected:
  Read() = default;

private:
  Self &self() { return static_cast<Self &>(*this); }
};

template <class Self> class Write {
public:
  // Writes from the views in order; by default the first non-empty one.
  [[nodiscard]] Result<usize> write_vectored(Slice<const IoSlice> bufs) {
    return default_write_vectored(self(), bufs);
  }
  // Whether `write_vectored` is better than one `write` per view.
  [[nodiscard]] bool is_write_vectored() const { return false; }
  // See `default_write_all`.
  [[nodiscard]] Result<Unit> write_all(Slice<const u8> buf);
  // See `default_write_all_vectored`.
  [[nodiscard]] Result<Unit> write_all_vectored(Slice<IoSlice> bufs);
  // See `default_write_fmt`; `io::write_fmt<"...">(w, args...)` builds the
  // arguments from a format string checked at compile time.
  [[nodiscard]] Result<Unit> write_fmt(const core::fmt::Arguments &args);

protected:
  Write() = default;

private:
  Self &self() { return static_cast<Self &>(*this); }
};

template <class Self> class BufRead {
public:
  // Whether bytes remain: fills the buffer when empty.
  [[nodiscard]] Result<bool> has_data_left();
  // See `default_read_until`.
  [[nodiscard]] Result<usize> read_until(u8 delim, ByteVec &buf);
  // See `default_skip_until`.
  [[nodiscard]] Result<usize> skip_until(u8 delim);
  // Appends one line, its '\n' included; see `default_read_line`.
  [[nodiscard]] Result<usize> read_line(String &buf);

protected:
  BufRead() = default;

private:
  Self &self() { return static_cast<Self &>(*this); }
};

template <class Self> class Seek {
public:
  // Seeks to the start.
  [[nodiscard]] Result<Unit> rewind() {
    VELK_TRY(self().seek(SeekFrom::start(0)));
    return Ok();
  }
  // The current position.
  [[nodiscard]] Result<u64> stream_position() {
    return self().seek(SeekFrom::current(0));
  }
  // See `default_stream_len`.
  [[nodiscard]] Result<u64> stream_len() { return default_stream_len(self()); }
  // Moves the position by `offset`.
  [[nodiscard]] Result<Unit> seek_relative(i64 offset) {
    VELK_TRY(self().seek(SeekFrom::current(offset)));
    return Ok();
  }

protected:
  Seek() = default;

private:
  Self &self() { return static_cast<Self &>(*this); }
};

template <class T>
concept IsRead = cxx::derived_from<T, Read<T>> && requires(T &t, Slice<u8> b) {
  { t.read(b) } -> cxx::same_as<Result<usize>>;
};
template <class T>
concept IsWrite = cxx::derived_from<T, Write<T>> &&
    requires(T &t, Slice<const u8> b) {
  { t.write(b) } -> cxx::same_as<Result<usize>>;
  { t.flush() } -> cxx::same_as<Result<Unit>>;
};
template <class T>
concept IsBufRead = IsRead<T> && cxx::derived_from<T, BufRead<T>> &&
    requires(T &t, usize n) {
  { t.fill_buf() } -> cxx::same_as<Result<Slice<const u8>>>;
  t.consume(n);
};
template <class T>
concept IsSeek = cxx::derived_from<T, Seek<T>> && requires(T &t, SeekFrom p) {
  { t.seek(p) } -> cxx::same_as<Result<u64>>;
};

// ---------------------------------------------------------------------------
// The type-erased forms.

struct ReadVTable {
  Result<usize> (*read)(void *self, Slice<u8> buf);
  Result<usize> (*read_vectored)(void *self, Slice<IoSliceMut> bufs);
  bool (*is_read_vectored)(const void *self);
  Result<Unit> (*read_buf)(void *self, BorrowedCursor cursor);
  Result<usize> (*read_to_end)(void *self, ByteVec &buf);
  Result<usize> (*read_to_string)(void *self, String &buf);
  Result<Unit> (*read_exact)(void *self, Slice<u8> buf);
  Result<Unit> (*read_buf_exact)(void *self, BorrowedCursor cursor);
};

struct WriteVTable {
  Result<usize> (*write)(void *self, Slice<const u8> buf);
  Result<usize> (*write_vectored)(void *self, Slice<const IoSlice> bufs);
  bool (*is_write_vectored)(const void *self);
  Result<Unit> (*flush)(void *self);
  Result<Unit> (*write_all)(void *self, Slice<const u8> buf);
  Result<Unit> (*write_all_vectored)(void *self, Slice<IoSlice> bufs);
  Result<Unit> (*write_fmt)(void *self, const core::fmt::Arguments &args);
};

struct BufReadVTable {
  Result<Slice<const u8>> (*fill_buf)(void *self);
  void (*consume)(void *self, usize n);
  Result<bool> (*has_data_left)(void *self);
  Result<usize> (*read_until)(void *self, u8 delim, ByteVec &buf);
  Result<usize> (*skip_until)(void *self, u8 delim);
  Result<usize> (*read_line)(void *self, String &buf);
};

namespace detail {
template <class T> struct VELK_HIDDEN ReadThunks {
  static Result<usize> read(void *s, Slice<u8> b) {
    return static_cast<T *>(s)->read(b);
  }
  static Result<usize> read_vectored(void *s, Slice<IoSliceMut> b) {
    return static_cast<T *>(s)->read_vectored(b);
  }
  static bool is_read_vectored(const void *s) {
    return static_cast<const T *>(s)->is_read_vectored();
  }
  static Result<Unit> read_buf(void *s, BorrowedCursor c) {
    return static_cast<T *>(s)->read_buf(c);
  }
  static Result<usize> read_to_end(void *s, ByteVec &b) {
    return static_cast<T *>(s)->read_to_end(b);
  }
  static Result<usize> read_to_string(void *s, String &b) {
    return static_cast<T *>(s)->read_to_string(b);
  }
  static Result<Unit> read_exact(void *s, Slice<u8> b) {
    return static_cast<T *>(s)->read_exact(b);
  }
  static Result<Unit> read_buf_exact(void *s, BorrowedCursor c) {
    return static_cast<T *>(s)->read_buf_exact(c);
  }
};
template <class T> struct VELK_HIDDEN WriteThunks {
  static Result<usize> write(void *s, Slice<const u8> b) {
    return static_cast<T *>(s)->write(b);
  }
  static Result<usize> write_vectored(void *s, Slice<const IoSlice> b) {
    return static_cast<T *>(s)->write_vectored(b);
  }
  static bool is_write_vectored(const void *s) {
    return static_cast<const T *>(s)->is_write_vectored();
  }
  static Result<Unit> flush(void *s) { return static_cast<T *>(s)->flush(); }
  static Result<Unit> write_all(void *s, Slice<const u8> b) {
    return static_cast<T *>(s)->write_all(b);
  }
  static Result<Unit> write_all_vectored(void *s, Slice<IoSlice> b) {
    return static_cast<T *>(s)->write_all_vectored(b);
  }
  static Result<Unit> write_fmt(void *s, const core::fmt::Arguments &a) {
    return static_cast<T *>(s)->write_fmt(a);
  }
};
template <class T> struct VELK_HIDDEN BufReadThunks {
  static Result<Slice<const u8>> fill_buf(void *s) {
    return static_cast<T *>(s)->fill_buf();
  }
  static void consume(void *s, usize n) { static_cast<T *>(s)->consume(n); }
  static Result<bool> has_data_left(void *s) {
    return static_cast<T *>(s)->has_data_left();
  }
  static Result<usize> read_until(void *s, u8 d, ByteVec &b) {
    return static_cast<T *>(s)->read_until(d, b);
  }
  static Result<usize> skip_until(void *s, u8 d) {
    return static_cast<T *>(s)->skip_until(d);
  }
  static Result<usize> read_line(void *s, String &b) {
    return static_cast<T *>(s)->read_line(b);
  }
};

// The tables of stream type T. Variables with internal linkage, as the
// formatting sink tables are, so that no symbol per stream type is unified
// across objects.
template <class T>
static constexpr ReadVTable READ_VTABLE = {&ReadThunks<T>::read,
                                           &ReadThunks<T>::read_vectored,
                                           &ReadThunks<T>::is_read_vectored,
                                           &ReadThunks<T>::read_buf,
                                           &ReadThunks<T>::read_to_end,
                                           &ReadThunks<T>::read_to_string,
                                           &ReadThunks<T>::read_exact,
                                           &ReadThunks<T>::read_buf_exact};
template <class T>
static constexpr WriteVTable WRITE_VTABLE = {
    &WriteThunks<T>::write,
    &WriteThunks<T>::write_vectored,
    &WriteThunks<T>::is_write_vectored,
    &WriteThunks<T>::flush,
    &WriteThunks<T>::write_all,
    &WriteThunks<T>::write_all_vectored,
    &WriteThunks<T>::write_fmt};
template <class T>
static constexpr BufReadVTable BUF_READ_VTABLE = {
    &BufReadThunks<T>::fill_buf,      &BufReadThunks<T>::consume,
    &BufReadThunks<T>::has_data_left, &BufReadThunks<T>::read_until,
    &BufReadThunks<T>::skip_until,    &BufReadThunks<T>::read_line};
} // namespace detail

// A borrowed reader of any type.
class DynRead final : public Read<DynRead> {
public:
  template <IsRead R> [[nodiscard]] static DynRead from(R &r) {
    if constexpr (cxx::is_same_v<R, DynRead>)
      return r;
    else
      return DynRead(static_cast<void *>(&r), &detail::READ_VTABLE<R>);
  }
  DynRead(void *self_, const ReadVTable *vtable_)
      : self(self_), vtable(vtable_) {}

  [[nodiscard]] Result<usize> read(Slice<u8> b) {
    return vtable->read(self, b);
  }
  [[nodiscard]] Result<usize> read_vectored(Slice<IoSliceMut> b) {
    return vtable->read_vectored(self, b);
  }
  [[nodiscard]] bool is_read_vectored() const {
    return vtable->is_read_vectored(self);
  }
  [[nodiscard]] Result<Unit> read_buf(BorrowedCursor c) {
    return vtable->read_buf(self, c);
  }
  [[nodiscard]] Result<usize> read_to_end(ByteVec &b) {
    return vtable->read_to_end(self, b);
  }
  [[nodiscard]] Result<usize> read_to_string(String &b) {
    return vtable->read_to_string(self, b);
  }
  [[nodiscard]] Result<Unit> read_exact(Slice<u8> b) {
    return vtable->read_exact(self, b);
  }
  [[nodiscard]] Result<Unit> read_buf_exact(BorrowedCursor c) {
    return vtable->read_buf_exact(self, c);
  }

  void *self;
  const ReadVTable *vtable;
};

// A borrowed writer of any type.
class DynWrite final : public Write<DynWrite> {
public:
  template <IsWrite W> [[nodiscard]] static DynWrite from(W &w) {
    if constexpr (cxx::is_same_v<W, DynWrite>)
      return w;
    else
      return DynWrite(static_cast<void *>(&w), &detail::WRITE_VTABLE<W>);
  }
  DynWrite(void *self_, const WriteVTable *vtable_)
      : self(self_), vtable(vtable_) {}

  [[nodiscard]] Result<usize> write(Slice<const u8> b) {
    return vtable->write(self, b);
  }
  [[nodiscard]] Result<usize> write_vectored(Slice<const IoSlice> b) {
    return vtable->write_vectored(self, b);
  }
  [[nodiscard]] bool is_write_vectored() const {
    return vtable->is_write_vectored(self);
  }
  [[nodiscard]] Result<Unit> flush() { return vtable->flush(self); }
  [[nodiscard]] Result<Unit> write_all(Slice<const u8> b) {
    return vtable->write_all(self, b);
  }
  [[nodiscard]] Result<Unit> write_all_vectored(Slice<IoSlice> b) {
    return vtable->write_all_vectored(self, b);
  }
  [[nodiscard]] Result<Unit> write_fmt(const core::fmt::Arguments &a) {
    return vtable->write_fmt(self, a);
  }

  void *self;
  const WriteVTable *vtable;
};

// A borrowed buffered reader of any type; also a reader.
class DynBufRead final : public Read<DynBufRead>, public BufRead<DynBufRead> {
public:
  template <IsBufRead R> [[nodiscard]] static DynBufRead from(R &r) {
    if constexpr (cxx::is_same_v<R, DynBufRead>)
      return r;
    else
      return DynBufRead(static_cast<void *>(&r), &detail::READ_VTABLE<R>,
                        &detail::BUF_READ_VTABLE<R>);
  }
  DynBufRead(void *self_, const ReadVTable *read_, const BufReadVTable *buf_)
      : self(self_), read_vtable(read_), buf_vtable(buf_) {}

  [[nodiscard]] DynRead as_read() const { return DynRead(self, read_vtable); }

  [[nodiscard]] Result<usize> read(Slice<u8> b) {
    return read_vtable->read(self, b);
  }
  [[nodiscard]] Result<usize> read_vectored(Slice<IoSliceMut> b) {
    return read_vtable->read_vectored(self, b);
  }
  [[nodiscard]] bool is_read_vectored() const {
    return read_vtable->is_read_vectored(self);
  }
  [[nodiscard]] Result<Unit> read_buf(BorrowedCursor c) {
    return read_vtable->read_buf(self, c);
  }
  [[nodiscard]] Result<usize> read_to_end(ByteVec &b) {
    return read_vtable->read_to_end(self, b);
  }
  [[nodiscard]] Result<usize> read_to_string(String &b) {
    return read_vtable->read_to_string(self, b);
  }
  [[nodiscard]] Result<Unit> read_exact(Slice<u8> b) {
    return read_vtable->read_exact(self, b);
  }
  [[nodiscard]] Result<Unit> read_buf_exact(BorrowedCursor c) {
    return read_vtable->read_buf_exact(self, c);
  }
  [[nodiscard]] Result<Slice<const u8>> fill_buf() {
    return buf_vtable->fill_buf(self);
  }
  void consume(usize n) { buf_vtable->consume(self, n); }
  [[nodiscard]] Result<bool> has_data_left() {
    return buf_vtable->has_data_left(self);
  }
  [[nodiscard]] Result<usize> read_until(u8 d, ByteVec &b) {
    return buf_vtable->read_until(self, d, b);
  }
  [[nodiscard]] Result<usize> skip_until(u8 d) {
    return buf_vtable->skip_until(self, d);
  }
  [[nodiscard]] Result<usize> read_line(String &b) {
    return buf_vtable->read_line(self, b);
  }

  void *self;
  const ReadVTable *read_vtable;
  const BufReadVTable *buf_vtable;
};

// ---------------------------------------------------------------------------
// Composite members, forwarding to the shared algorithms.

template <class Self> Result<usize> Read<Self>::read_to_end(ByteVec &buf) {
  return default_read_to_end(DynRead::from(self()), buf, None);
}
template <class Self> Result<usize> Read<Self>::read_to_string(String &buf) {
  return default_read_to_string(DynRead::from(self()), buf, None);
}
template <class Self> Result<Unit> Read<Self>::read_exact(Slice<u8> buf) {
  return default_read_exact(DynRead::from(self()), buf);
}
template <class Self>
Result<Unit> Read<Self>::read_buf_exact(BorrowedCursor cursor) {
  return default_read_buf_exact(DynRead::from(self()), cursor);
}

template <class Self> Result<Unit> Write<Self>::write_all(Slice<const u8> buf) {
  return default_write_all(DynWrite::from(self()), buf);
}
template <class Self>
Result<Unit> Write<Self>::write_all_vectored(Slice<IoSlice> bufs) {
  return default_write_all_vectored(DynWrite::from(self()), bufs);
}
template <class Self>
Result<Unit> Write<Self>::write_fmt(const core::fmt::Arguments &args) {
  return default_write_fmt(DynWrite::from(self()), args);
}

template <class Self> Result<bool> BufRead<Self>::has_data_left() {
  VELK_TRY_ASSIGN(Slice<const u8> avail, self().fill_buf());
  return Ok(!avail.is_empty());
}
template <class Self>
Result<usize> BufRead<Self>::read_until(u8 delim, ByteVec &buf) {
  return default_read_until(DynBufRead::from(self()), delim, buf);
}
template <class Self> Result<usize> BufRead<Self>::skip_until(u8 delim) {
  return default_skip_until(DynBufRead::from(self()), delim);
}
template <class Self> Result<usize> BufRead<Self>::read_line(String &buf) {
  return default_read_line(DynBufRead::from(self()), buf);
}

template <class S> Result<u64> default_stream_len(S &s) {
  VELK_TRY_ASSIGN(u64 old_pos, s.stream_position());
  VELK_TRY_ASSIGN(u64 len, s.seek(SeekFrom::end(0)));
  if (old_pos != len)
    VELK_TRY(s.seek(SeekFrom::start(old_pos)));
  return Ok(len);
}

namespace detail {
// "stream did not contain valid UTF-8", out of line so the template below
// names no record.
[[nodiscard]] VELK_EXPORT Error invalid_utf8();

// The longest appended text append_to_string tests for ASCII before it
// validates it.
inline constexpr usize SHORT_APPEND = 128;

// Puts a string's length back unless disarmed, also while unwinding.
class LengthGuard {
public:
  LengthGuard(ByteVec &v, usize len) : vec(v), old_len(len) {}
  LengthGuard(const LengthGuard &) = delete;
  LengthGuard &operator=(const LengthGuard &) = delete;
  ~LengthGuard() {
    if (armed)
      vec.truncate(old_len);
  }
  void disarm() { armed = false; }

private:
  ByteVec &vec;
  usize old_len;
  bool armed = true;
};
} // namespace detail

template <class F> Result<usize> append_to_string(String &buf, F &&f) {
  ByteVec &bytes = buf.as_mut_vec();
  usize old_len = bytes.len();
  detail::LengthGuard guard(bytes, old_len);
  Result<usize> ret = f(bytes);
  // A short text (a line, most often) is tested for ASCII in a few word
  // loads first; anything else goes through the full validator.
  Slice<const u8> appended = bytes.as_slice().from(old_len);
  if ((appended.len() <= detail::SHORT_APPEND &&
       core::str::validations::short_text_is_ascii(appended)) ||
      core::str::converts::from_utf8(appended).is_ok()) {
    guard.disarm();
    return ret;
  }
  // The guard cuts the string back when it goes out of scope.
  if (ret.is_err())
    return ret;
  return Err(detail::invalid_utf8());
}

// Formats the format string S over `args` into the writer `w` (any type
// with `write_fmt(const Arguments&)`), checked at compile time:
//   VELK_TRY(io::write_fmt<"{}: {}\n">(out, name, value));
template <core::fmt::FormatString S, class W, class... A>
[[nodiscard]] Result<Unit> write_fmt(W &w, const A &...args) {
  return w.write_fmt(core::fmt::format_args<S>(args...));
}

} // namespace velk::std::io
