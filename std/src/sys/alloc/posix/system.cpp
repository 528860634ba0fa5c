// The system allocator on the C library's malloc family.
#include <cstdlib>
#include <cstring>

#include "std/src/sys/alloc/posix/system.h"
#include "std/src/sys/fault_injection/fault_injection.h"

namespace velk::std::sys::alloc::posix {

// posix_memalign wants a multiple of the pointer size; smaller alignments are
// met by any such block.
static void *aligned_malloc(usize size, usize align) {
  usize effective = align < sizeof(void *) ? sizeof(void *) : align;
  void *out = nullptr;
  if (::posix_memalign(&out, effective, size) != 0)
    return nullptr;
  return out;
}

// Whether the fault-injection seam fails this allocation.
static bool injected_failure(usize size) {
  return fault_injection::check(fault_injection::Call::Alloc, size).fail_alloc;
}

} // namespace velk::std::sys::alloc::posix

using velk::usize;
namespace sys_alloc = velk::std::sys::alloc::posix;

extern "C" {

void *__rdl_alloc(usize size, usize align) {
  if (sys_alloc::injected_failure(size))
    return nullptr;
  if (sys_alloc::fits_min_align(size, align))
    return ::malloc(size);
  return sys_alloc::aligned_malloc(size, align);
}

void *__rdl_alloc_zeroed(usize size, usize align) {
  if (sys_alloc::injected_failure(size))
    return nullptr;
  if (sys_alloc::fits_min_align(size, align))
    return ::calloc(size, 1);
  void *block = sys_alloc::aligned_malloc(size, align);
  if (block != nullptr)
    ::memset(block, 0, size);
  return block;
}

void __rdl_dealloc(void *ptr, usize, usize) { ::free(ptr); }

void *__rdl_realloc(void *ptr, usize old_size, usize align, usize new_size) {
  if (sys_alloc::injected_failure(new_size))
    return nullptr;
  if (sys_alloc::fits_min_align(new_size, align))
    return ::realloc(ptr, new_size);
  return sys_alloc::realloc_fallback(
      ptr,
      velk::alloc::alloc::Layout::from_size_align_unchecked(old_size, align),
      new_size);
}

} // extern "C"
