// `Slice<T>`, a borrowed view of contiguous elements: a pointer and a count.
// `Slice<const T>` is the shared view, `Slice<T>` the mutable one.
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/macros/hardened.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"

namespace velk::core::panicking {
[[noreturn]] VELK_EXPORT void
panic_bounds_check(usize index, usize len, const panic::Location &location);
} // namespace velk::core::panicking

namespace velk::core::slice {

// Panics with the message for an invalid range [start, end) of a view of
// `length` elements.
[[noreturn]] VELK_EXPORT void slice_index_fail(usize start, usize end,
                                               usize length,
                                               const panic::Location &location);

// Panics with "copy_from_slice: source slice length ({source}) does not
// match destination slice length ({destination})".
[[noreturn]] VELK_EXPORT void
copy_from_slice_len_mismatch_fail(usize destination, usize source,
                                  const panic::Location &location);

// Layout: pointer, then element count. An empty view may hold a null pointer.
template <class T> class Slice {
public:
  constexpr Slice() : ptr(nullptr), length(0) {}
  constexpr Slice(T *data, usize len) : ptr(data), length(len) {}
  template <usize N> constexpr Slice(T (&array)[N]) : ptr(array), length(N) {}
  // A mutable view converts to a shared one.
  template <class U>
  requires(cxx::is_same_v<const U, T> &&
           !cxx::is_same_v<U, T>) constexpr Slice(Slice<U> other)
      : ptr(other.as_ptr()), length(other.len()) {}

  [[nodiscard]] constexpr T *as_ptr() const { return ptr; }
  [[nodiscard]] constexpr usize len() const { return length; }
  [[nodiscard]] constexpr bool is_empty() const { return length == 0; }
  constexpr T *begin() const { return ptr; }
  constexpr T *end() const { return ptr + length; }

  // Element `i`. Panics with "index out of bounds: the len is {len} but the
  // index is {i}" when i >= len().
  constexpr T &operator[](usize i) const {
    if (__builtin_expect(i >= length, 0))
      panicking::panic_bounds_check(i, length, panic::Location::caller());
    return ptr[i];
  }
  // Element `i` without a check; the caller guarantees i < len(). The
  // checked tier panics with "unsafe precondition violated:
  // `Slice::get_unchecked` index out of bounds" when i >= len().
  constexpr T &
  get_unchecked(usize i,
                const panic::Location &loc = panic::Location::caller()) const {
    VELK_HARDENED_CHECK(i < length,
                        "`Slice::get_unchecked` index out of bounds", loc);
    return ptr[i];
  }

  // The elements [start, end). Panics when end > len() or start > end.
  [[nodiscard]] constexpr Slice
  subslice(usize start, usize end,
           const panic::Location &loc = panic::Location::caller()) const {
    if (start > end || end > length)
      slice_index_fail(start, end, length, loc);
    return Slice(ptr + start, end - start);
  }
  [[nodiscard]] constexpr Slice
  from(usize start,
       const panic::Location &loc = panic::Location::caller()) const {
    return subslice(start, length, loc);
  }
  [[nodiscard]] constexpr Slice
  to(usize end, const panic::Location &loc = panic::Location::caller()) const {
    return subslice(0, end, loc);
  }

private:
  T *ptr;
  usize length;
};

} // namespace velk::core::slice

namespace velk {
using core::slice::Slice;
} // namespace velk
