// Defines its own out-of-memory entry point and runs out of memory: the
// program's heap refuses the 4096-byte block a vector asks for. The library
// reports the failure from its own code (the buffer's growth and
// handle_alloc_error), so the call reaches this definition only if the
// library's calls to the entry point stay interposable.
#include <cstdio>
#include <unistd.h>

#include "alloc/src/vec/vec.h"
#include "tests/support/recording_allocator.h"

extern "C" [[noreturn]] void __velk_alloc_error_handler(std::size_t size,
                                                        std::size_t align) {
  std::fprintf(stderr, "program's handler saw size %zu align %zu\n", size,
               align);
  std::fflush(stderr);
  _exit(7);
}

int main() {
  velk_test::recording_allocator::refuse_size = 4096;
  velk::Vec<velk::u8> v = velk::Vec<velk::u8>::with_capacity(4096);
  return v.capacity() == 4096 ? 3 : 4; // not reached
}
