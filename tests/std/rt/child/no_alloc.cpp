// Exits with the number of heap allocations made between the C-level main
// and the start of the program's main, that is by the runtime's start-up
// (0 when it allocated nothing, at most 100).
//
// The allocation functions are interposed and counted, and forwarded to the
// C library's own allocator.
#include "std/src/rt/lang_start.h"
#include "std/src/rt/sigpipe.h"

#include <cstddef>

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
}

namespace {
int allocations = 0;
} // namespace

extern "C" void *malloc(size_t n) {
  ++allocations;
  return __libc_malloc(n);
}

extern "C" void *calloc(size_t n, size_t size) {
  ++allocations;
  return __libc_calloc(n, size);
}

extern "C" void *realloc(void *p, size_t n) {
  ++allocations;
  return __libc_realloc(p, n);
}

extern "C" void *aligned_alloc(size_t align, size_t n) {
  ++allocations;
  return __libc_memalign(align, n);
}

extern "C" void *memalign(size_t align, size_t n) {
  ++allocations;
  return __libc_memalign(align, n);
}

extern "C" int posix_memalign(void **out, size_t align, size_t n) {
  ++allocations;
  void *p = __libc_memalign(align, n);
  if (p == nullptr)
    return 12; // ENOMEM
  *out = p;
  return 0;
}

namespace {

int before_start = 0;

int count_start_up_allocations(const void *) {
  const int made = allocations - before_start;
  return made > 100 ? 100 : made;
}

} // namespace

int main(int argc, char **argv) {
  const velk::std::rt::MainFn program{count_start_up_allocations, nullptr};
  before_start = allocations;
  return static_cast<int>(velk::std::rt::lang_start_internal(
      program, argc, argv, velk::std::rt::sigpipe::DEFAULT));
}
