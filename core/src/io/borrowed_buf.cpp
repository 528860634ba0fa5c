// The out-of-line operations and broken-contract panics of BorrowedBuf and
// BorrowedCursor.
#include "core/src/io/borrowed_buf.h"

#include "core/src/fmt/num.h"
#include "core/src/macros/panic.h"

namespace velk::core::io {

namespace detail {

void cursor_advance_fail(usize n, usize capacity, const panic::Location &loc) {
  panicking::panic_fmt(
      fmt::format_args<
          "advancing a cursor by {} bytes beyond its capacity of {}">(n,
                                                                      capacity),
      loc);
}

void buf_set_filled_fail(usize n, usize init, const panic::Location &loc) {
  panicking::panic_fmt(
      fmt::format_args<
          "filled ({}) past the initialised part ({}) of a buffer">(n, init),
      loc);
}

} // namespace detail

// Leaves `filled` alone. With capacity 8 and `init` 4, bytes 4 to 7 are zeroed and `init` becomes
// 8; a second call then writes nothing.
BorrowedCursor &BorrowedCursor::ensure_init() {
  usize from = buf->init;
  if (from < buf->cap)
    __builtin_memset(buf->buf + from, 0, buf->cap - from);
  buf->init = buf->cap;
  return *this;
}

// The length is checked before any byte is copied, which also meets the precondition of
// `advance_unchecked`. With `filled` 2 and `init` 4, appending 3 bytes moves both to 5.
void BorrowedCursor::append(Slice<const u8> bytes, const panic::Location &loc) {
  if (bytes.len() > capacity())
    detail::cursor_advance_fail(bytes.len(), capacity(), loc);
  // An empty slice may carry a pointer that memcpy must not be given, even for zero bytes.
  if (!bytes.is_empty())
    __builtin_memcpy(as_ptr(), bytes.as_ptr(), bytes.len());
  // Must follow the copy, because `as_ptr()` moves with `filled`.
  advance_unchecked(bytes.len());
}

} // namespace velk::core::io

namespace velk::core::fmt {

Result Debug<io::BorrowedBuf>::fmt(const io::BorrowedBuf &b, Formatter &f) {
  return f.debug_struct_field3_finish("BorrowedBuf", "init", b.init_len(),
                                      "filled", b.len(), "capacity",
                                      b.capacity());
}

} // namespace velk::core::fmt
