// What builds a layout.
// expect: success
#include "alloc/src/alloc/layout.h"

using velk::alloc::alloc::Layout;

// Compiling is the test: these constructors must work in constant expressions, and stride rounds 3
// up to 4.
static_assert(Layout::from_size_align(8, 3).is_err());
static_assert(Layout::from_size_align(24, 8).value_ref().stride() == 24);
static_assert(Layout::from_size_align_unchecked(3, 2).stride() == 4);
static_assert(Layout::of<long>().size() == sizeof(long));
