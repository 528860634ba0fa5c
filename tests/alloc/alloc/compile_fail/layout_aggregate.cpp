// Nor can a layout be spelled as a pair of fields.
// expect: is private within this context
#include "alloc/src/alloc/layout.h"

velk::alloc::alloc::Layout snippet();
velk::alloc::alloc::Layout snippet() { return {8, 3}; }
