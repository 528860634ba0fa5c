// `IoSlice` and `IoSliceMut`: byte views laid out exactly as the platform's
// `iovec` (a base pointer, then a length), so that an array of them goes to
// `readv` and `writev` unchanged.
//
//   IoSlice parts[] = {IoSlice(header), IoSlice(body)};
//   Slice<IoSlice> rest(parts);
//   IoSlice::advance_slices(rest, 5);   // drops what five bytes covered
//
// The layout is checked against `struct iovec` in the platform layer
// (std/src/sys/fd/iovec_layout.cpp).
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"

namespace velk::std::sys::fd {
struct IovecLayout;
} // namespace velk::std::sys::fd

namespace velk::std::io {

namespace detail {
// "advancing IoSlice beyond its length"
[[noreturn]] VELK_EXPORT void
io_slice_advance_fail(const core::panic::Location &loc);
// "advancing io slices beyond their length"
[[noreturn]] VELK_EXPORT void
io_slices_advance_fail(const core::panic::Location &loc);

// Drops from the front of `bufs` the views that `n` bytes cover, empty views
// right after a covered one included, and returns how far into the first
// remaining view the count reaches. Panics when `n` exceeds the total.
template <class V>
constexpr usize advance_views(Slice<V> &bufs, usize n,
                              const core::panic::Location &loc) {
  usize removed = 0;
  usize left = n;
  for (const V &b : bufs) {
    if (b.len() > left)
      break;
    left -= b.len();
    ++removed;
  }
  bufs = bufs.from(removed);
  if (bufs.is_empty()) {
    if (left != 0)
      io_slices_advance_fail(loc);
  }
  return left;
}
} // namespace detail

// A read-only view for vectored writes.
class IoSlice {
public:
  constexpr IoSlice() : base(nullptr), length(0) {}
  constexpr explicit IoSlice(Slice<const u8> bytes)
      : base(bytes.as_ptr()), length(bytes.len()) {}

  [[nodiscard]] constexpr Slice<const u8> as_slice() const {
    return Slice<const u8>(base, length);
  }
  [[nodiscard]] constexpr usize len() const { return length; }
  [[nodiscard]] constexpr bool is_empty() const { return length == 0; }

  // Drops the first n bytes of the view. Panics with "advancing IoSlice
  // beyond its length" when n > len().
  constexpr void
  advance(usize n,
          const core::panic::Location &loc = core::panic::Location::caller()) {
    if (n > length)
      detail::io_slice_advance_fail(loc);
    base += n;
    length -= n;
  }

  // Drops the first n bytes of the sequence `bufs`: the views they cover
  // leave the front of `bufs` (with the empty views right after them) and
  // the first remaining view is advanced by the rest. Panics with
  // "advancing io slices beyond their length" when n exceeds their total.
  static constexpr void advance_slices(
      Slice<IoSlice> &bufs, usize n,
      const core::panic::Location &loc = core::panic::Location::caller()) {
    usize left = detail::advance_views(bufs, n, loc);
    if (!bufs.is_empty())
      bufs[0].advance(left, loc);
  }

private:
  friend struct sys::fd::IovecLayout;
  const u8 *base;
  usize length;
};

// A writable view for vectored reads.
class IoSliceMut {
public:
  constexpr IoSliceMut() : base(nullptr), length(0) {}
  constexpr explicit IoSliceMut(Slice<u8> bytes)
      : base(bytes.as_ptr()), length(bytes.len()) {}

  [[nodiscard]] constexpr Slice<const u8> as_slice() const {
    return Slice<const u8>(base, length);
  }
  [[nodiscard]] constexpr Slice<u8> as_mut_slice() const {
    return Slice<u8>(base, length);
  }
  // The whole writable view, for a caller that is done with the IoSliceMut.
  [[nodiscard]] constexpr Slice<u8> into_slice() const {
    return as_mut_slice();
  }
  [[nodiscard]] constexpr usize len() const { return length; }
  [[nodiscard]] constexpr bool is_empty() const { return length == 0; }

  // As IoSlice::advance.
  constexpr void
  advance(usize n,
          const core::panic::Location &loc = core::panic::Location::caller()) {
    if (n > length)
      detail::io_slice_advance_fail(loc);
    base += n;
    length -= n;
  }
  // As IoSlice::advance_slices.
  static constexpr void advance_slices(
      Slice<IoSliceMut> &bufs, usize n,
      const core::panic::Location &loc = core::panic::Location::caller()) {
    usize left = detail::advance_views(bufs, n, loc);
    if (!bufs.is_empty())
      bufs[0].advance(left, loc);
  }

private:
  friend struct sys::fd::IovecLayout;
  u8 *base;
  usize length;
};

static_assert(sizeof(IoSlice) == 2 * sizeof(void *) &&
              sizeof(IoSliceMut) == 2 * sizeof(void *));

} // namespace velk::std::io

namespace velk::core::fmt {
// The byte values as a list, such as "[1, 2, 3]".
template <> struct Debug<std::io::IoSlice> {
  VELK_EXPORT static Result fmt(const std::io::IoSlice &s, Formatter &f);
};
template <> struct Debug<std::io::IoSliceMut> {
  VELK_EXPORT static Result fmt(const std::io::IoSliceMut &s, Formatter &f);
};
} // namespace velk::core::fmt
