// Runs out of memory with a custom out-of-memory hook that reports what it
// saw and returns; the process must abort after it anyway.
#include <cstdio>
#include <unistd.h>

#include "alloc/src/vec/vec.h"
#include "std/src/alloc.h"
#include "tests/support/recording_allocator.h"

namespace {

void hook(velk::alloc::alloc::Layout layout) {
  char line[80];
  int n = std::snprintf(line, sizeof line, "hook saw size %zu align %zu\n",
                        layout.size(), layout.align());
  (void)!write(2, line, static_cast<size_t>(n));
}

struct Aligned {
  alignas(32) unsigned char bytes[64];
};

} // namespace

int main() {
  velk::std::alloc::set_alloc_error_hook(hook);
  velk_test::recording_allocator::refuse_size = 4096;
  velk::Vec<Aligned> v = velk::Vec<Aligned>::with_capacity(64);
  return v.capacity() == 64 ? 3 : 4; // not reached
}
