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

// A block's size in bytes and its alignment. A valid layout has a power-of-two
// alignment and a size that, rounded up to the alignment, still fits a signed
// machine word; every layout handed to the allocation entry points is valid.
struct Layout {
  usize size;
  usize align;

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
    return Ok(Layout{size, align});
  }

  // The layout of one T.
  template <class T> [[nodiscard]] static constexpr Layout of() {
    static_assert(cxx::is_object_v<T>, "only object types have a layout");
    return Layout{sizeof(T), alignof(T)};
  }

  // The size rounded up to the alignment: the distance between consecutive
  // elements of an array of this layout. Cannot overflow for a valid layout.
  [[nodiscard]] constexpr usize stride() const {
    return (size + (align - 1)) & ~(align - 1);
  }

  friend constexpr bool operator==(Layout a, Layout b) {
    return a.size == b.size && a.align == b.align;
  }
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
} // namespace velk::core::fmt
