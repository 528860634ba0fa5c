// The unstable sort's fallback after too many unbalanced partitions: an
// in-place heapsort, O(n log n) whatever the input.
#pragma once

#include "core/src/primitive.h"
#include "core/src/slice/sort/shared/relocation.h"

namespace velk::core::slice::sort::unstable::heapsort {

// Restores the max-heap property of v[..len] below `node`.
template <ByteMovable T, class F>
void sift_down(T *v, usize len, usize node, F &is_less) {
  for (;;) {
    usize child = 2 * node + 1;
    if (child >= len)
      return;
    if (child + 1 < len)
      child += is_less(v[child], v[child + 1]);
    if (!is_less(v[node], v[child]))
      return;
    swap_one(v + node, v + child);
    node = child;
  }
}

// Sorts v[..len]. One loop builds the heap (the upper half of the counter)
// and then pops the maximum to the end (the lower half).
template <ByteMovable T, class F> void heapsort(T *v, usize len, F &is_less) {
  for (usize i = len + len / 2; i-- > 0;) {
    usize node;
    usize heap_len;
    if (i < len) {
      swap_one(v, v + i);
      node = 0;
      heap_len = i;
    } else {
      node = i - len;
      heap_len = len;
    }
    sift_down(v, heap_len, node, is_less);
  }
}

} // namespace velk::core::slice::sort::unstable::heapsort
