// The drift sort: a stable merge sort over the runs already in the input,
// which defers unsorted stretches to the stable quicksort as long as they
// fit in the scratch buffer, and schedules merges by a power-based merge
// tree.
//
// Each boundary between two runs gets a depth: the number of leading bits
// that the scaled midpoints of the run pairs on either side share, that is,
// the depth of that boundary in the perfectly balanced merge tree over
// [0, n). Runs wait on a stack while depths increase; a boundary shallower
// than the one on top merges the runs above it first. Depths fall in 0..64,
// so at most 66 runs are pending.
#pragma once

#include "core/src/primitive.h"
#include "core/src/slice/sort/shared/existing_run.h"
#include "core/src/slice/sort/shared/relocation.h"
#include "core/src/slice/sort/shared/reverse.h"
#include "core/src/slice/sort/shared/smallsort.h"
#include "core/src/slice/sort/stable/merge.h"
#include "core/src/slice/sort/stable/quicksort.h"

namespace velk::core::slice::sort::stable::drift {

// Runs shorter than this are not worth merging as found for views above
// 4096 elements: about sqrt(n), within a factor of sqrt(2).
[[nodiscard]] constexpr usize sqrt_approx(usize n) {
  const u32 k = ilog2(n | 1);
  const u32 shift = (k + 1) / 2;
  return ((usize{1} << shift) + (n >> shift)) / 2;
}

// A run: its length and whether it is sorted, in one word.
class DriftsortRun {
public:
  constexpr DriftsortRun() : bits(1) {}
  static constexpr DriftsortRun new_sorted(usize len) {
    return DriftsortRun((len << 1) | 1);
  }
  static constexpr DriftsortRun new_unsorted(usize len) {
    return DriftsortRun(len << 1);
  }
  [[nodiscard]] constexpr usize len() const { return bits >> 1; }
  [[nodiscard]] constexpr bool sorted() const { return (bits & 1) != 0; }

private:
  constexpr explicit DriftsortRun(usize b) : bits(b) {}
  usize bits;
};

inline constexpr usize MAX_PENDING_RUNS = 66;

// ceil(2^62 / n): maps positions of [0, n) onto the upper half of the
// 64-bit range, so that 2 * position never overflows.
[[nodiscard]] constexpr u64 merge_tree_scale_factor(usize n) {
  return ((u64{1} << 62) + n - 1) / n;
}

// The depth of the boundary at `mid` between runs [left, mid) and
// [mid, right) in the balanced merge tree.
[[nodiscard]] constexpr u8 merge_tree_depth(usize left, usize mid, usize right,
                                            u64 scale_factor) {
  const u64 x = static_cast<u64>(left) + static_cast<u64>(mid);
  const u64 y = static_cast<u64>(mid) + static_cast<u64>(right);
  const u64 diff = (scale_factor * x) ^ (scale_factor * y);
  return static_cast<u8>(diff == 0 ? 64 : __builtin_clzll(diff));
}

[[nodiscard]] constexpr u32 quicksort_limit(usize len) {
  return 2 * ilog2(len | 1);
}

template <ByteMovable T, class F>
void stable_quicksort(T *v, usize len, T *scratch, usize scratch_len, u32 limit,
                      F &is_less) {
  quicksort::quicksort(v, len, scratch, scratch_len, limit,
                       static_cast<const T *>(nullptr), is_less);
}

// The next run of v[..len]: an existing one of at least min_good_run_len
// elements, else with eager_sort the first 32 elements sorted now, else an
// unsorted stretch of min_good_run_len elements left for later.
template <ByteMovable T, class F>
DriftsortRun create_run(T *v, usize len, T *scratch, usize scratch_len,
                        usize min_good_run_len, bool eager_sort, F &is_less) {
  if (len >= min_good_run_len) {
    const shared::ExistingRun run = shared::find_existing_run(v, len, is_less);
    if (run.len >= min_good_run_len) {
      if (run.descending)
        reverse(v, run.len);
      return DriftsortRun::new_sorted(run.len);
    }
  }
  if (eager_sort) {
    const usize eager_len =
        len < shared::smallsort::SMALL_SORT_GENERAL_THRESHOLD
            ? len
            : shared::smallsort::SMALL_SORT_GENERAL_THRESHOLD;
    stable_quicksort(v, eager_len, scratch, scratch_len, 0, is_less);
    return DriftsortRun::new_sorted(eager_len);
  }
  return DriftsortRun::new_unsorted(len < min_good_run_len ? len
                                                           : min_good_run_len);
}

// Combines the adjacent runs `left` and `right` that make up v[..len]. Two
// unsorted runs that fit in the scratch together stay one unsorted run;
// otherwise both are sorted and merged.
template <ByteMovable T, class F>
DriftsortRun logical_merge(T *v, usize len, T *scratch, usize scratch_len,
                           DriftsortRun left, DriftsortRun right, F &is_less) {
  const bool fits = len <= scratch_len;
  if (!left.sorted() && !right.sorted() && fits)
    return DriftsortRun::new_unsorted(len);
  const usize mid = left.len();
  if (!left.sorted())
    stable_quicksort(v, mid, scratch, scratch_len, quicksort_limit(mid),
                     is_less);
  if (!right.sorted())
    stable_quicksort(v + mid, len - mid, scratch, scratch_len,
                     quicksort_limit(len - mid), is_less);
  merge(v, len, scratch, scratch_len, mid, is_less);
  return DriftsortRun::new_sorted(len);
}

// Sorts v[..len] stably with scratch for scratch_len >= max(len - len / 2,
// 48) elements. With eager_sort, short stretches without a good run are
// sorted at once instead of being gathered for the quicksort.
template <ByteMovable T, class F>
void sort(T *v, usize len, T *scratch, usize scratch_len, bool eager_sort,
          F &is_less) {
  if (len < 2)
    return;
  const u64 scale_factor = merge_tree_scale_factor(len);
  constexpr usize SMALL_INPUT = 4096;
  constexpr usize MAX_MIN_GOOD_RUN = 64;
  usize min_good_run_len;
  if (len <= SMALL_INPUT) {
    const usize half_up = len - len / 2;
    min_good_run_len = half_up < MAX_MIN_GOOD_RUN ? half_up : MAX_MIN_GOOD_RUN;
  } else {
    min_good_run_len = sqrt_approx(len);
  }

  DriftsortRun run_stack[MAX_PENDING_RUNS] = {};
  u8 depth_stack[MAX_PENDING_RUNS];
  usize stack_len = 0;
  DriftsortRun prev_run = DriftsortRun::new_sorted(0);
  usize scan_idx = 0;
  for (;;) {
    DriftsortRun next_run = DriftsortRun::new_sorted(0);
    u8 desired_depth = 0;
    if (scan_idx < len) {
      next_run = create_run(v + scan_idx, len - scan_idx, scratch, scratch_len,
                            min_good_run_len, eager_sort, is_less);
      desired_depth = merge_tree_depth(scan_idx - prev_run.len(), scan_idx,
                                       scan_idx + next_run.len(), scale_factor);
    }
    // The bottom entry is the empty run before position 0; it stays.
    while (stack_len > 1 && depth_stack[stack_len - 1] >= desired_depth) {
      const DriftsortRun left = run_stack[stack_len - 1];
      const usize merged_len = left.len() + prev_run.len();
      T *merge_start = v + (scan_idx - merged_len);
      prev_run = logical_merge(merge_start, merged_len, scratch, scratch_len,
                               left, prev_run, is_less);
      --stack_len;
    }
    run_stack[stack_len] = prev_run;
    depth_stack[stack_len] = desired_depth;
    ++stack_len;
    if (scan_idx >= len)
      break;
    scan_idx += next_run.len();
    prev_run = next_run;
  }
  if (!prev_run.sorted())
    stable_quicksort(v, len, scratch, scratch_len, quicksort_limit(len),
                     is_less);
}

} // namespace velk::core::slice::sort::stable::drift
