// The ascending or strictly descending run at the start of a view.
#pragma once

#include "core/src/primitive.h"
#include "core/src/slice/sort/shared/relocation.h"

namespace velk::core::slice::sort::shared {

struct ExistingRun {
  usize len;
  // The run is strictly descending and must be reversed to be sorted.
  bool descending;
};

// The longest prefix of v[..len] that is non-descending (no element less
// than its predecessor) or strictly descending (each element less than its
// predecessor), as the first two elements decide. Only a strictly
// descending run may be reversed without breaking stability.
template <ByteMovable T, class F>
ExistingRun find_existing_run(const T *v, usize len, F &is_less) {
  if (len < 2)
    return {len, false};
  usize run_len = 2;
  const bool descending = is_less(v[1], v[0]);
  if (descending) {
    while (run_len < len && is_less(v[run_len], v[run_len - 1]))
      ++run_len;
  } else {
    while (run_len < len && !is_less(v[run_len], v[run_len - 1]))
      ++run_len;
  }
  return {run_len, descending};
}

} // namespace velk::core::slice::sort::shared
