// A layout's fields cannot be reached: every layout comes from a checked or
// an explicitly unchecked constructor, and stays as it was built.
// expect: is private within this context
#include "alloc/src/alloc/layout.h"

velk::usize snippet();
velk::usize snippet() {
  velk::alloc::alloc::Layout l = velk::alloc::alloc::Layout::of<int>();
  l.alignment = 3;
  return l.byte_size;
}
