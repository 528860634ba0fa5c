// The out-of-memory report and the allocation behind boxed values.
#include "alloc/src/alloc/global.h"

namespace velk::alloc::alloc {

void handle_alloc_error(Layout layout) {
  __velk_alloc_error_handler(layout.size(), layout.align());
}

u8 *exchange_malloc(usize size, usize align) {
  if (size == 0)
    return dangling(align);
  Layout layout = Layout::from_size_align_unchecked(size, align);
  u8 *block = alloc(layout);
  if (block == nullptr)
    handle_alloc_error(layout);
  return block;
}

} // namespace velk::alloc::alloc
