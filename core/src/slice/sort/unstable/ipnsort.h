// The entry of the unstable sort: an input that is one run is finished in
// one pass, anything else goes to the quicksort. Sorts in place and never
// allocates.
#pragma once

#include "core/src/primitive.h"
#include "core/src/slice/sort/shared/existing_run.h"
#include "core/src/slice/sort/shared/relocation.h"
#include "core/src/slice/sort/shared/reverse.h"
#include "core/src/slice/sort/unstable/quicksort.h"

namespace velk::core::slice::sort::unstable {

template <ByteMovable T, class F> void ipnsort(T *v, usize len, F &is_less) {
  const shared::ExistingRun run = shared::find_existing_run(v, len, is_less);
  if (run.len == len) {
    if (run.descending)
      reverse(v, len);
    return;
  }
  // After this many unbalanced partitions on one path the heapsort takes
  // over, which bounds the work at O(n log n).
  const u32 limit = 2 * ilog2(len | 1);
  quicksort::quicksort(v, len, static_cast<const T *>(nullptr), limit, is_less);
}

} // namespace velk::core::slice::sort::unstable
