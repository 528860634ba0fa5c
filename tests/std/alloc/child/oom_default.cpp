// Runs out of memory with the default out-of-memory hook: the program's heap
// refuses the 4096-byte block a vector asks for.
#include "alloc/src/vec/vec.h"
#include "tests/support/recording_allocator.h"

int main() {
  velk_test::recording_allocator::refuse_size = 4096;
  velk::Vec<velk::u8> v = velk::Vec<velk::u8>::with_capacity(4096);
  return v.capacity() == 4096 ? 3 : 4; // not reached
}
