// The stable quicksort behind the drift sort: stable partitions through the
// scratch buffer, with the ancestor-pivot rule that gathers runs of equal
// elements in one pass.
#pragma once

#include "core/src/primitive.h"
#include "core/src/slice/sort/shared/pivot.h"
#include "core/src/slice/sort/shared/relocation.h"
#include "core/src/slice/sort/shared/smallsort.h"

namespace velk::core::slice::sort::stable {

namespace drift {
template <ByteMovable T, class F>
void sort(T *v, usize len, T *scratch, usize scratch_len, bool eager_sort,
          F &is_less);
} // namespace drift

namespace quicksort {

// Partitions v[..len] stably into the elements for which
// goes_left(x, pivot) holds and the rest, and returns how many went left.
// The pivot v[pivot_pos] itself goes left exactly when pivot_goes_left,
// without being compared with itself. Needs scratch for len elements.
//
// Left elements are written to the scratch from the front, the others from
// the back, so that copying the back part out in reverse restores its
// order. The view is only read until every comparison is done.
template <ByteMovable T, class F, class Pred>
usize stable_partition(T *v, usize len, T *scratch, usize pivot_pos,
                       bool pivot_goes_left, Pred &goes_left, F &is_less) {
  const T *const pivot = v + pivot_pos;
  T *scratch_rev = scratch + len;
  usize num_left = 0;
  const T *scan = v;
  const T *loop_end = pivot;
  for (;;) {
    while (scan < loop_end) {
      --scratch_rev;
      const bool left = goes_left(*scan, *pivot, is_less);
      T *dst_base = left ? scratch : scratch_rev;
      copy_one(scan, dst_base + num_left);
      num_left += left;
      ++scan;
    }
    if (loop_end == v + len)
      break;
    --scratch_rev;
    T *dst_base = pivot_goes_left ? scratch : scratch_rev;
    copy_one(scan, dst_base + num_left);
    num_left += pivot_goes_left;
    ++scan;
    loop_end = v + len;
  }
  copy_nonoverlapping(scratch, v, num_left);
  for (usize i = 0; i < len - num_left; ++i)
    copy_one(scratch + len - 1 - i, v + num_left + i);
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

// Sorts v[..len] stably with scratch for at least max(len, 48) elements.
// After `limit` partitions on one path the rest goes to the drift sort,
// which bounds the work at O(n log n). `ancestor`, when given, is the pivot
// of the enclosing partition, known to be no greater than every element.
template <ByteMovable T, class F>
void quicksort(T *v, usize len, T *scratch, usize scratch_len, u32 limit,
               const T *ancestor, F &is_less) {
  using shared::smallsort::SMALL_SORT_GENERAL_THRESHOLD;
  for (;;) {
    if (len <= SMALL_SORT_GENERAL_THRESHOLD) {
      shared::smallsort::small_sort_general_with_scratch(v, len, scratch,
                                                         is_less);
      return;
    }
    if (limit == 0) {
      drift::sort(v, len, scratch, scratch_len, true, is_less);
      return;
    }
    --limit;
    const usize pivot_pos = shared::pivot::choose_pivot(v, len, is_less);
    // The partitions move the pivot; the recursion compares with its
    // bytes, kept here, which stay equal to the element wherever it goes.
    Slot<T> pivot_copy;
    copy_one(v + pivot_pos, pivot_copy.get());

    if (ancestor != nullptr && !is_less(*ancestor, v[pivot_pos])) {
      // The pivot equals the ancestor, and so does everything not greater
      // than it: that part is done.
      NotGreaterThanPivot pred;
      const usize mid_eq =
          stable_partition(v, len, scratch, pivot_pos, true, pred, is_less);
      v += mid_eq;
      len -= mid_eq;
      ancestor = nullptr;
      continue;
    }
    LessThanPivot pred;
    const usize mid =
        stable_partition(v, len, scratch, pivot_pos, false, pred, is_less);
    quicksort(v + mid, len - mid, scratch, scratch_len, limit,
              static_cast<const T *>(pivot_copy.get()), is_less);
    len = mid;
  }
}

} // namespace quicksort
} // namespace velk::core::slice::sort::stable
