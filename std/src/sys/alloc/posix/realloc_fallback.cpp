// Reallocation of blocks that the C library's realloc cannot keep aligned.
#include "std/src/sys/alloc/posix/system.h"

namespace velk::std::sys::alloc::posix {

void *realloc_fallback(void *ptr, velk::alloc::alloc::Layout old,
                       usize new_size) {
  void *fresh = __rdl_alloc(new_size, old.align());
  if (fresh == nullptr)
    return nullptr;
  usize keep = old.size() < new_size ? old.size() : new_size;
  __builtin_memcpy(fresh, ptr, keep);
  __rdl_dealloc(ptr, old.size(), old.align());
  return fresh;
}

} // namespace velk::std::sys::alloc::posix
