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

// The end of the run that continues at v[i] for as long as
// is_less(v[k], v[k - 1]) equals `descending`, 1 <= i <= len. Four pairs
// per step: the bound is tested once per step rather than once per
// element, and the comparisons run in the same order, stopping at the same
// pair, as one at a time.
template <bool descending, ByteMovable T, class F>
usize run_end(const T *v, usize i, usize len, F &is_less) {
  constexpr usize STEP = 4;
  while (len - i >= STEP) {
    if (is_less(v[i], v[i - 1]) != descending)
      return i;
    if (is_less(v[i + 1], v[i]) != descending)
      return i + 1;
    if (is_less(v[i + 2], v[i + 1]) != descending)
      return i + 2;
    if (is_less(v[i + 3], v[i + 2]) != descending)
      return i + 3;
    i += STEP;
  }
  while (i < len && is_less(v[i], v[i - 1]) == descending)
    ++i;
  return i;
}

// The longest prefix of v[..len] that is non-descending (no element less
// than its predecessor) or strictly descending (each element less than its
// predecessor), as the first two elements decide. Only a strictly
// descending run may be reversed without breaking stability.
template <ByteMovable T, class F>
ExistingRun find_existing_run(const T *v, usize len, F &is_less) {
  if (len < 2)
    return {len, false};
  if (is_less(v[1], v[0]))
    return {run_end<true>(v, 2, len, is_less), true};
  return {run_end<false>(v, 2, len, is_less), false};
}

} // namespace velk::core::slice::sort::shared
