// `BorrowedBuf`, a borrowed byte buffer that tracks how much of it holds data
// and how much is initialised, and `BorrowedCursor`, its writable tail.
//
// A reader handed a cursor writes into the bytes from `filled` on and then
// advances the cursor by the count it wrote; the buffer remembers which
// bytes are already initialised, so a caller that reuses the buffer never
// zeroes the same bytes twice.
//
//   u8 storage[8192];                    // may be left uninitialised
//   BorrowedBuf buf = BorrowedBuf::uninit(storage, sizeof storage);
//   VELK_TRY(reader.read_buf(buf.unfilled()));
//   Slice<const u8> data = buf.filled_bytes();
//
// Invariant: filled <= init <= capacity. Bytes below `filled` hold data,
// bytes below `init` are initialised.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"

namespace velk::core::io {

class BorrowedCursor;

namespace detail {
// "advancing a cursor beyond its capacity" and friends: the broken
// contracts of the two types, out of line.
[[noreturn]] VELK_EXPORT void cursor_advance_fail(usize n, usize capacity,
                                                  const panic::Location &loc);
[[noreturn]] VELK_EXPORT void buf_set_filled_fail(usize n, usize init,
                                                  const panic::Location &loc);
} // namespace detail

class BorrowedBuf {
public:
  // A buffer over `len` bytes at `ptr` whose contents are not initialised.
  [[nodiscard]] static constexpr BorrowedBuf uninit(u8 *ptr, usize len) {
    return BorrowedBuf(ptr, len, 0);
  }
  // A buffer over initialised bytes: nothing to zero before reading.
  [[nodiscard]] static constexpr BorrowedBuf from(Slice<u8> bytes) {
    return BorrowedBuf(bytes.as_ptr(), bytes.len(), bytes.len());
  }

  [[nodiscard]] constexpr usize capacity() const { return cap; }
  // The number of bytes that hold data.
  [[nodiscard]] constexpr usize len() const { return filled; }
  // The number of bytes known to be initialised.
  [[nodiscard]] constexpr usize init_len() const { return init; }
  [[nodiscard]] constexpr u8 *as_ptr() const { return buf; }

  // The bytes that hold data.
  [[nodiscard]] constexpr Slice<const u8> filled_bytes() const {
    return Slice<const u8>(buf, filled);
  }
  [[nodiscard]] constexpr Slice<u8> filled_mut() {
    return Slice<u8>(buf, filled);
  }

  // The writable tail, from `filled` to the capacity.
  [[nodiscard]] constexpr BorrowedCursor unfilled();

  // Forgets the data; the initialised bytes stay initialised.
  constexpr BorrowedBuf &clear() {
    filled = 0;
    return *this;
  }
  // Sets the data length. Panics with "filled ({n}) past the initialised
  // part ({init}) of a buffer" when n > init_len().
  constexpr void
  set_filled(usize n, const panic::Location &loc = panic::Location::caller()) {
    if (n > init)
      detail::buf_set_filled_fail(n, init, loc);
    filled = n;
  }
  // Declares the first n bytes initialised. `init` never goes down, so a
  // smaller n does nothing. The caller guarantees n <= capacity() and that
  // the bytes are initialised.
  constexpr BorrowedBuf &set_init(usize n) {
    if (n > init)
      init = n;
    return *this;
  }

private:
  friend class BorrowedCursor;
  constexpr BorrowedBuf(u8 *p, usize c, usize i)
      : buf(p), cap(c), filled(0), init(i) {}

  u8 *buf;
  usize cap;
  usize filled;
  usize init;
};

// A writable view of a buffer's tail. Copies share the buffer they view:
// advancing any of them advances the buffer. `written()` counts from the
// point where this cursor was made.
class BorrowedCursor {
public:
  // The bytes that may still be written.
  [[nodiscard]] constexpr usize capacity() const {
    return buf->cap - buf->filled;
  }
  // The bytes written through this cursor (or its copies) since it was made.
  [[nodiscard]] constexpr usize written() const { return buf->filled - start; }
  // The first writable byte; the next capacity() bytes may be written.
  [[nodiscard]] constexpr u8 *as_ptr() const { return buf->buf + buf->filled; }
  // How many of the writable bytes are initialised.
  [[nodiscard]] constexpr usize init_len() const {
    return buf->init - buf->filled;
  }
  // The writable bytes that are initialised.
  [[nodiscard]] constexpr Slice<u8> init_mut() const {
    return Slice<u8>(as_ptr(), init_len());
  }

  // Zeroes the writable bytes not yet initialised, so that all of them may
  // be handed out as an initialised view.
  VELK_EXPORT BorrowedCursor &ensure_init();
  // All writable bytes, initialising them first where needed.
  [[nodiscard]] Slice<u8> ensure_init_mut() {
    ensure_init();
    return Slice<u8>(as_ptr(), capacity());
  }

  // Records that the next n bytes were written: `filled` grows by n and
  // `init` rises to at least the new `filled`. Panics with "advancing a
  // cursor by {n} bytes beyond its capacity of {capacity}" when
  // n > capacity().
  constexpr BorrowedCursor &
  advance(usize n, const panic::Location &loc = panic::Location::caller()) {
    if (n > capacity())
      detail::cursor_advance_fail(n, capacity(), loc);
    return advance_unchecked(n);
  }
  // As advance; the caller guarantees n <= capacity().
  constexpr BorrowedCursor &advance_unchecked(usize n) {
    buf->filled += n;
    if (buf->init < buf->filled)
      buf->init = buf->filled;
    return *this;
  }
  // Declares the next n writable bytes initialised (never lowers `init`).
  constexpr BorrowedCursor &set_init(usize n) {
    buf->set_init(buf->filled + n);
    return *this;
  }
  // Copies `bytes` into the tail and advances past them. Panics as advance
  // does when they do not fit.
  VELK_EXPORT void
  append(Slice<const u8> bytes,
         const panic::Location &loc = panic::Location::caller());

  // A cursor over the same tail whose `written()` starts from here.
  [[nodiscard]] constexpr BorrowedCursor reborrow() const {
    return BorrowedCursor(buf);
  }

private:
  friend class BorrowedBuf;
  constexpr explicit BorrowedCursor(BorrowedBuf *b)
      : buf(b), start(b->filled) {}

  BorrowedBuf *buf;
  usize start;
};

constexpr BorrowedCursor BorrowedBuf::unfilled() {
  return BorrowedCursor(this);
}

} // namespace velk::core::io

namespace velk::core::fmt {
// "BorrowedBuf { init: 4, filled: 2, capacity: 8 }".
template <> struct Debug<io::BorrowedBuf> {
  VELK_EXPORT static Result fmt(const io::BorrowedBuf &b, Formatter &f);
};
} // namespace velk::core::fmt
