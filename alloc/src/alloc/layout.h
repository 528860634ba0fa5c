// `Layout`, the size and alignment of a block of memory, and its error.
//
//   Result<Layout, LayoutError> r = Layout::from_size_align(24, 8);
//   Layout l = Layout::of<u64>(); // {8, 8}
#pragma once

#include "core/src/cxx/bit.h"
#include "core/src/cxx/limits.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/fmt/rt.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/macros/hardened.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/str/str.h"

namespace velk::alloc::alloc {

// The size and alignment given to `Layout::from_size_align` were refused.
struct LayoutError {
  // "invalid parameters to Layout::from_size_align"
  [[nodiscard]] static constexpr Str message() {
    return "invalid parameters to Layout::from_size_align";
  }
  // "LayoutError"
  [[nodiscard]] static constexpr Str debug_name() { return "LayoutError"; }
  friend constexpr bool operator==(LayoutError, LayoutError) { return true; }
};

// A block's size in bytes and its alignment. A layout is always valid: a
// power-of-two alignment and a size that, rounded up to the alignment, still
// fits a signed machine word. The checked constructor refuses anything else;
// the unchecked one is for callers that already know (checked in the checked
// tier).
class Layout {
public:
  // The largest valid size for `align`: 2^63 - align.
  [[nodiscard]] static constexpr usize max_size_for_align(usize align) {
    return static_cast<usize>(cxx::numeric_limits<isize>::max()) - (align - 1);
  }

  [[nodiscard]] static constexpr bool is_size_align_valid(usize size,
                                                          usize align) {
    return cxx::has_single_bit(align) && size <= max_size_for_align(align);
  }

  // The layout (size, align), or LayoutError when it is not valid.
  [[nodiscard]] static constexpr Result<Layout, LayoutError>
  from_size_align(usize size, usize align) {
    if (!is_size_align_valid(size, align))
      return Err(LayoutError{});
    return Ok(Layout(size, align));
  }

  // The layout (size, align); the caller guarantees is_size_align_valid.
  [[nodiscard]] static constexpr Layout from_size_align_unchecked(
      usize size, usize align,
      const core::panic::Location &loc = core::panic::Location::caller()) {
    VELK_HARDENED_CHECK(is_size_align_valid(size, align),
                        "`Layout::from_size_align_unchecked` of an invalid "
                        "size and alignment",
                        loc);
    return Layout(size, align);
  }

  // The layout of one T.
  template <class T> [[nodiscard]] static constexpr Layout of() {
    static_assert(cxx::is_object_v<T>, "only object types have a layout");
    return Layout(sizeof(T), alignof(T));
  }

  [[nodiscard]] constexpr usize size() const { return byte_size; }
  [[nodiscard]] constexpr usize align() const { return alignment; }

  // The size rounded up to the alignment: the distance between consecutive
  // elements of an array of this layout. Cannot overflow.
  [[nodiscard]] constexpr usize stride() const {
    return (byte_size + (alignment - 1)) & ~(alignment - 1);
  }

  friend constexpr bool operator==(Layout a, Layout b) {
    return a.byte_size == b.byte_size && a.alignment == b.alignment;
  }

private:
  constexpr Layout(usize size, usize align)
      : byte_size(size), alignment(align) {}

  usize byte_size;
  usize alignment;
};

static_assert(sizeof(Layout) == 2 * sizeof(usize));

} // namespace velk::alloc::alloc

namespace velk::core::fmt {
// "invalid parameters to Layout::from_size_align"
template <> struct Display<alloc::alloc::LayoutError> {
  VELK_EXPORT static Result fmt(const alloc::alloc::LayoutError &e,
                                Formatter &f);
};
// "LayoutError"
template <> struct Debug<alloc::alloc::LayoutError> {
  VELK_EXPORT static Result fmt(const alloc::alloc::LayoutError &e,
                                Formatter &f);
};
// 'Layout { size: 24, align: 8 (1 << 3) }'.
template <> struct Debug<alloc::alloc::Layout> {
  VELK_EXPORT static Result fmt(const alloc::alloc::Layout &l, Formatter &f);
};
} // namespace velk::core::fmt
