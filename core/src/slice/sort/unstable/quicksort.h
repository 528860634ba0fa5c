// The unstable quicksort: pattern-defeating pivots, a branch-free cyclic
// Lomuto partition, the ancestor-pivot rule for runs of equal elements and
// a heapsort once too many partitions were unbalanced.
#pragma once

#include "core/src/primitive.h"
#include "core/src/slice/sort/shared/pivot.h"
#include "core/src/slice/sort/shared/relocation.h"
#include "core/src/slice/sort/shared/smallsort.h"
#include "core/src/slice/sort/unstable/heapsort.h"

namespace velk::core::slice::sort::unstable::quicksort {

// Partitions v[..len] by goes_left(x, *pivot) and returns how many went
// left, in no particular order; the pivot lies outside v.
//
// One element is lifted out, leaving a gap. For each scanned element the
// first element of the right group moves into the gap and the scanned one
// takes its place, so the gap moves to the scanned position; only the
// count of left elements depends on the comparison. The lifted element is
// placed the same way last, and goes back into the gap if a comparison
// unwinds.
template <ByteMovable T, class F, class Pred>
usize partition_lomuto_cyclic(T *v, usize len, const T *pivot_in_view,
                              Pred &goes_left, F &is_less) {
  if (len == 0)
    return 0;
  // A copy of the pivot's bytes on the stack: the stores into v cannot
  // alias it, so it stays in registers through the loop.
  Slot<T> pivot_copy;
  copy_one(pivot_in_view, pivot_copy.get());
  const T *const pivot = pivot_copy.get();
  Slot<T> lifted;
  copy_one(v, lifted.get());
  CopyOnExit<T> gap{lifted.get(), v, 1};
  usize num_left = 0;
  T *const end = v + len;
  for (T *scan = v + 1; scan < end; ++scan) {
    const bool left = goes_left(*scan, *pivot, is_less);
    T *first_right = v + num_left;
    copy_one_maybe_same(first_right, gap.dst);
    copy_one(scan, first_right);
    gap.dst = scan;
    num_left += left;
  }
  const bool left = goes_left(*lifted.get(), *pivot, is_less);
  T *first_right = v + num_left;
  copy_one_maybe_same(first_right, gap.dst);
  gap.dst = first_right;
  num_left += left;
  return num_left;
}

struct LessThanPivot {
  template <class T, class F>
  bool operator()(const T &x, const T &pivot, F &is_less) const {
    return is_less(x, pivot);
  }
};
struct NotGreaterThanPivot {
  template <class T, class F>
  bool operator()(const T &x, const T &pivot, F &is_less) const {
    return !is_less(pivot, x);
  }
};

// Moves the pivot v[pivot_pos] to the front, partitions the rest, and
// swaps the pivot to the boundary; returns its final index, the count of
// elements before it.
template <ByteMovable T, class F, class Pred>
usize partition(T *v, usize len, usize pivot_pos, Pred &goes_left, F &is_less) {
  swap_one(v, v + pivot_pos);
  const usize num_left =
      partition_lomuto_cyclic(v + 1, len - 1, v, goes_left, is_less);
  swap_one(v, v + num_left);
  return num_left;
}

// Sorts v[..len]. `ancestor`, when given, is a pivot placed just before v
// in an enclosing partition, no greater than any element of v.
template <ByteMovable T, class F>
void quicksort(T *v, usize len, const T *ancestor, u32 limit, F &is_less) {
  for (;;) {
    if (len <= shared::smallsort::UNSTABLE_SMALL_SORT_THRESHOLD<T>) {
      shared::smallsort::unstable_small_sort(v, len, is_less);
      return;
    }
    if (limit == 0) {
      heapsort::heapsort(v, len, is_less);
      return;
    }
    --limit;
    const usize pivot_pos = shared::pivot::choose_pivot(v, len, is_less);
    if (ancestor != nullptr && !is_less(*ancestor, v[pivot_pos])) {
      // Everything not greater than the pivot equals it: done.
      NotGreaterThanPivot pred;
      const usize mid = partition(v, len, pivot_pos, pred, is_less);
      v += mid + 1;
      len -= mid + 1;
      ancestor = nullptr;
      continue;
    }
    LessThanPivot pred;
    const usize mid = partition(v, len, pivot_pos, pred, is_less);
    quicksort(v, mid, ancestor, limit, is_less);
    ancestor = v + mid;
    v += mid + 1;
    len -= mid + 1;
  }
}

} // namespace velk::core::slice::sort::unstable::quicksort
