// `AllocError`, the refusal of a single allocator call, and `TryReserveError`,
// the failure of a fallible reservation of buffer capacity.
//
//   Result<Unit, TryReserveError> r = v.try_reserve(n);
//   if (r.is_err()) log(r.error_ref().message()); // or format it with "{}"
#pragma once

#include "alloc/src/alloc/layout.h"
#include "core/src/fmt/rt.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/str/str.h"

namespace velk::alloc::alloc {

// The allocator could not satisfy a request.
struct AllocError {
  // "memory allocation failed"
  [[nodiscard]] static constexpr Str message() {
    return "memory allocation failed";
  }
  friend constexpr bool operator==(AllocError, AllocError) { return true; }
};

enum class TryReserveErrorKind : u8 {
  // The byte size needed does not fit a valid layout, or the element count
  // overflowed. Nothing was asked of the allocator.
  CapacityOverflow,
  // The allocator refused `layout`.
  AllocError,
};

// Why a fallible reservation failed; the buffer is left as it was.
struct TryReserveError {
  TryReserveErrorKind kind;
  // The refused request; meaningful only for the AllocError kind.
  Layout layout;

  [[nodiscard]] static constexpr TryReserveError capacity_overflow() {
    return TryReserveError{TryReserveErrorKind::CapacityOverflow,
                           Layout::from_size_align_unchecked(0, 1)};
  }
  [[nodiscard]] static constexpr TryReserveError alloc_error(Layout refused) {
    return TryReserveError{TryReserveErrorKind::AllocError, refused};
  }

  // The display text: "memory allocation failed" followed by the reason.
  [[nodiscard]] constexpr Str message() const {
    if (kind == TryReserveErrorKind::CapacityOverflow)
      return "memory allocation failed because the computed capacity exceeded "
             "the collection's maximum";
    return "memory allocation failed because the memory allocator returned an "
           "error";
  }

  friend constexpr bool operator==(TryReserveError a, TryReserveError b) {
    if (a.kind != b.kind)
      return false;
    return a.kind == TryReserveErrorKind::CapacityOverflow ||
           a.layout == b.layout;
  }
};

} // namespace velk::alloc::alloc

namespace velk::core::fmt {
// The message() texts.
template <> struct Display<alloc::alloc::AllocError> {
  VELK_EXPORT static Result fmt(const alloc::alloc::AllocError &e,
                                Formatter &f);
};
template <> struct Display<alloc::alloc::TryReserveError> {
  VELK_EXPORT static Result fmt(const alloc::alloc::TryReserveError &e,
                                Formatter &f);
};
// "AllocError".
template <> struct Debug<alloc::alloc::AllocError> {
  VELK_EXPORT static Result fmt(const alloc::alloc::AllocError &e,
                                Formatter &f);
};
// 'TryReserveError { kind: CapacityOverflow }', or with the refused request
// 'TryReserveError { kind: AllocError { layout: Layout { .. }, .. } }'.
template <> struct Debug<alloc::alloc::TryReserveError> {
  VELK_EXPORT static Result fmt(const alloc::alloc::TryReserveError &e,
                                Formatter &f);
};
} // namespace velk::core::fmt

namespace velk::alloc::collections {
using alloc::TryReserveError;
using alloc::TryReserveErrorKind;
} // namespace velk::alloc::collections
