// The heap entry points every allocation in a program goes through, and the
// typed calls the library makes on them.
//
// The `__velk_` functions are resolved dynamically: a program that defines
// its own `__velk_alloc`, `__velk_dealloc`, `__velk_realloc` and
// `__velk_alloc_zeroed` replaces the allocator for the library's own
// allocations too. Library code therefore never calls the C allocator.
//
//   Layout l = Layout::of<Node>();
//   u8* p = alloc::alloc::alloc(l);
//   if (p == nullptr) alloc::alloc::handle_alloc_error(l);
//   ...
//   alloc::alloc::dealloc(p, l);
#pragma once

#include "alloc/src/alloc/layout.h"
#include "core/src/cxx/bit.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"

extern "C" {
// A block of `size` bytes aligned to `align`, or null. The caller guarantees
// size > 0 and a valid layout.
VELK_EXPORT void *__velk_alloc(velk::usize size, velk::usize align);
// Frees a block; (size, align) is the layout it was allocated with.
VELK_EXPORT void __velk_dealloc(void *ptr, velk::usize size, velk::usize align);
// Resizes a block allocated with (old_size, align) to new_size > 0 bytes.
// On success the old block is gone and its first min(old_size, new_size)
// bytes are in the new one; on failure (null) the old block is untouched.
VELK_EXPORT void *__velk_realloc(void *ptr, velk::usize old_size,
                                 velk::usize align, velk::usize new_size);
// As __velk_alloc, with every byte of the block zero.
VELK_EXPORT void *__velk_alloc_zeroed(velk::usize size, velk::usize align);
// Reports that a request for (size, align) could not be met; never returns.
[[noreturn]] VELK_EXPORT void __velk_alloc_error_handler(velk::usize size,
                                                         velk::usize align);
// Whether running out of memory panics (non-zero) instead of aborting.
VELK_EXPORT velk::u8 __velk_alloc_error_handler_should_panic_v2();
// Compiled code calls this before each allocation; it does nothing.
VELK_EXPORT void __velk_no_alloc_shim_is_unstable_v2();
}

namespace velk::alloc::alloc {

// Typed forms of the entry points; the same preconditions apply.
[[nodiscard]] inline u8 *alloc(Layout layout) {
  return static_cast<u8 *>(__velk_alloc(layout.size(), layout.align()));
}
[[nodiscard]] inline u8 *alloc_zeroed(Layout layout) {
  return static_cast<u8 *>(__velk_alloc_zeroed(layout.size(), layout.align()));
}
inline void dealloc(void *ptr, Layout layout) {
  __velk_dealloc(ptr, layout.size(), layout.align());
}
[[nodiscard]] inline u8 *realloc(void *ptr, Layout layout, usize new_size) {
  return static_cast<u8 *>(
      __velk_realloc(ptr, layout.size(), layout.align(), new_size));
}

// The out-of-memory path of every infallible allocation: reports `layout`
// through __velk_alloc_error_handler, which runs the out-of-memory hook and
// aborts the process.
[[noreturn]] VELK_EXPORT void handle_alloc_error(Layout layout);

// The memory behind a boxed value. A zero size returns `align` itself as the
// pointer and allocates nothing; otherwise the block comes from __velk_alloc
// and a refusal goes to handle_alloc_error. The caller guarantees a valid
// layout.
[[nodiscard]] VELK_EXPORT u8 *exchange_malloc(usize size, usize align);

// The non-null, well-aligned address that stands for an empty block of
// alignment `align`. It is never dereferenced or freed.
[[nodiscard]] inline u8 *dangling(usize align) {
  return cxx::bit_cast<u8 *>(align);
}

} // namespace velk::alloc::alloc
