// A benchmark-only copy of the library's unstable quicksort that differs
// from it in one thing: the partition is a block (offset-buffer) Hoare
// partition, which moves only misplaced elements, once each, instead of
// the library's cyclic Lomuto partition, which moves every element twice.
// Pivot choice, the ancestor rule, the small sort, the heapsort fallback
// and the run check at the entry are the library's own. Set beside the
// library's sort it measures what the partition scheme alone costs. It
// keeps no guarantee for a comparison that is not a strict weak order or
// that unwinds, so it is for benchmarks only.
#pragma once

#include <cstddef>

#include "core/src/slice/sort/entry.h"

namespace bench_sort_variant {

namespace lib = velk::core::slice::sort;

inline constexpr std::size_t BLOCK = 64;

// Reorders v[..len] so that the elements for which goes_left(x, pivot)
// holds come first; returns their count. The pivot lies outside v.
template <class T, class Pred, class F>
std::size_t partition_block(T *v, std::size_t len, const T *pivot_in_view,
                            Pred &goes_left, F &is_less) {
  lib::Slot<T> pivot_copy;
  lib::copy_one(pivot_in_view, pivot_copy.get());
  const T &pivot = *pivot_copy.get();
  // [l, r) is unsettled; everything before l goes left, from r on right.
  T *l = v;
  T *r = v + len;
  unsigned char off_l[BLOCK];
  unsigned char off_r[BLOCK];
  std::size_t num_l = 0, start_l = 0, num_r = 0, start_r = 0;
  while (static_cast<std::size_t>(r - l) > 2 * BLOCK) {
    // off_l: offsets in the left block of elements that belong right;
    // off_r: offsets back from r of elements that belong left.
    if (num_l == 0) {
      start_l = 0;
      for (std::size_t i = 0; i < BLOCK; ++i) {
        off_l[num_l] = static_cast<unsigned char>(i);
        num_l += !goes_left(l[i], pivot, is_less);
      }
    }
    if (num_r == 0) {
      start_r = 0;
      for (std::size_t i = 0; i < BLOCK; ++i) {
        off_r[num_r] = static_cast<unsigned char>(i);
        num_r += goes_left(*(r - 1 - i), pivot, is_less);
      }
    }
    const std::size_t m = num_l < num_r ? num_l : num_r;
    for (std::size_t k = 0; k < m; ++k)
      lib::swap_one(l + off_l[start_l + k], r - 1 - off_r[start_r + k]);
    num_l -= m;
    num_r -= m;
    start_l += m;
    start_r += m;
    if (num_l == 0)
      l += BLOCK;
    if (num_r == 0)
      r -= BLOCK;
  }
  // At most three blocks remain unsettled; a plain Hoare loop finishes them.
  for (;;) {
    while (l < r && goes_left(*l, pivot, is_less))
      ++l;
    while (l < r && !goes_left(*(r - 1), pivot, is_less))
      --r;
    if (l >= r)
      break;
    lib::swap_one(l, r - 1);
    ++l;
    --r;
  }
  return static_cast<std::size_t>(l - v);
}

template <class T, class Pred, class F>
std::size_t partition_around(T *v, std::size_t len, std::size_t pivot_pos,
                             Pred &goes_left, F &is_less) {
  lib::swap_one(v, v + pivot_pos);
  const std::size_t num_left =
      partition_block(v + 1, len - 1, v, goes_left, is_less);
  lib::swap_one(v, v + num_left);
  return num_left;
}

// The library's quicksort loop, line for line, with the partition above.
template <class T, class F>
void quicksort(T *v, std::size_t len, const T *ancestor, unsigned limit,
               F &is_less) {
  namespace uq = lib::unstable::quicksort;
  for (;;) {
    if (len <= lib::shared::smallsort::UNSTABLE_SMALL_SORT_THRESHOLD<T>) {
      lib::shared::smallsort::unstable_small_sort(v, len, is_less);
      return;
    }
    if (limit == 0) {
      lib::unstable::heapsort::heapsort(v, len, is_less);
      return;
    }
    --limit;
    const std::size_t pivot_pos =
        lib::shared::pivot::choose_pivot(v, len, is_less);
    if (ancestor != nullptr && !is_less(*ancestor, v[pivot_pos])) {
      uq::NotGreaterThanPivot pred;
      const std::size_t mid =
          partition_around(v, len, pivot_pos, pred, is_less);
      v += mid + 1;
      len -= mid + 1;
      ancestor = nullptr;
      continue;
    }
    uq::LessThanPivot pred;
    const std::size_t mid = partition_around(v, len, pivot_pos, pred, is_less);
    quicksort(v, mid, ancestor, limit, is_less);
    ancestor = v + mid;
    v += mid + 1;
    len -= mid + 1;
  }
}

// The library's unstable entry (insertion sort up to 20, the run check,
// the depth limit) over the quicksort above.
template <class T, class F>
void sort_unstable(T *v, std::size_t len, F &is_less) {
  if (len < 2)
    return;
  if (len <= lib::INSERTION_SORT_MAX_LEN) {
    lib::shared::smallsort::insertion_sort_shift_left(v, len, 1, is_less);
    return;
  }
  const lib::shared::ExistingRun run =
      lib::shared::find_existing_run(v, len, is_less);
  if (run.len == len) {
    if (run.descending)
      lib::reverse(v, len);
    return;
  }
  const unsigned limit = 2 * lib::ilog2(len | 1);
  quicksort(v, len, static_cast<const T *>(nullptr), limit, is_less);
}

} // namespace bench_sort_variant
