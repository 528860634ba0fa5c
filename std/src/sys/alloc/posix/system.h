// The system allocator: the C library's malloc family behind the heap entry
// points, and the reallocation fallback for over-aligned blocks.
//
// Requests with an alignment of at most MIN_ALIGN and a size of at least the
// alignment go straight to malloc, calloc and realloc, whose blocks are
// MIN_ALIGN-aligned; every other request goes through posix_memalign.
#pragma once

#include "alloc/src/alloc/layout.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"

extern "C" {
// A block of (size, align), or null.
VELK_EXPORT void *__rdl_alloc(velk::usize size, velk::usize align);
// As __rdl_alloc, zero-filled.
VELK_EXPORT void *__rdl_alloc_zeroed(velk::usize size, velk::usize align);
// Frees a block from this allocator; size and alignment are not needed.
VELK_EXPORT void __rdl_dealloc(void *ptr, velk::usize size, velk::usize align);
// Resizes a block of (old_size, align) to new_size bytes; null on failure,
// with the old block untouched.
VELK_EXPORT void *__rdl_realloc(void *ptr, velk::usize old_size,
                                velk::usize align, velk::usize new_size);
// Panics with "memory allocation of {size} bytes failed"; the panic unwinds
// only when __velk_alloc_error_handler_should_panic_v2 says so.
[[noreturn]] VELK_EXPORT void __rdl_alloc_error_handler(velk::usize size,
                                                        velk::usize align);
}

namespace velk::std::sys::alloc::posix {

// The alignment every malloc block has on the supported targets.
inline constexpr usize MIN_ALIGN = 16;

// Whether (size, align) can be served by the plain C functions.
[[nodiscard]] constexpr bool fits_min_align(usize size, usize align) {
  return align <= MIN_ALIGN && align <= size;
}

// Reallocation by hand: a new block of (new_size, old.align) from the system
// allocator, min(old.size, new_size) bytes copied, the old block freed. On
// failure returns null and leaves the old block as it was.
[[nodiscard]] void *realloc_fallback(void *ptr, velk::alloc::alloc::Layout old,
                                     usize new_size);

} // namespace velk::std::sys::alloc::posix
